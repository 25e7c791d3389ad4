// The system clock as the history stamps it.
#pragma once
#include <chrono>
#include <cstdint>

namespace lxappaware {

// Milliseconds since 1970-01-01 UTC.
inline int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace lxappaware
