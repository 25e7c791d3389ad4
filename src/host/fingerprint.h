// Fingerprints through the host's "module.base" object.
#pragma once
#include <string>

namespace lxappaware::host {

// Digest of the UTF-16LE bytes of `text`; "" when any piece is missing.
std::u16string makeFingerprint(const std::u16string& text);
// Digest of the bytes of `text`, as UTF-8, lower-cased; "" when missing.
std::string makeFingerprintLower(const std::string& text);

}  // namespace lxappaware::host
