// Text conversion between UTF-8 and UTF-16. Wide text in this code base is
// UTF-16 (std::u16string), as the suite's interfaces carry it.
#pragma once
#include <string>
#include <string_view>

namespace lxappaware::platform {

// Invalid input bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
// A surrogate pair becomes one four-byte sequence; lone surrogates U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// The text with each ill-formed sequence replaced by U+FFFD, as a trip
// through UTF-16 gives it: what a log line or a record shows of a name in
// other bytes.
std::string wellFormedUtf8(std::string_view text);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF).
bool isValidUtf8(std::string_view text);
// A to Z become a to z; every other character stays as it is.
std::string asciiLowerCase(std::string_view text);
std::u16string asciiLowerCase(std::u16string_view text);
// UTF-16LE bytes, two per character, no terminator.
std::string utf16LeBytes(std::u16string_view text);

}  // namespace lxappaware::platform
