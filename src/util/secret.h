// Secrets (keys, seeds, key material) are overwritten before their memory is
// given back, so that no copy outlives its use.
#pragma once
#include <string>

namespace lxappaware {

// Zeroes every byte through a volatile pointer, which the compiler may not
// drop as a dead store, then empties the string.
inline void wipeSecret(std::string& secret) noexcept {
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

}  // namespace lxappaware
