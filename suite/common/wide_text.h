// UTF-8 <-> UTF-16 for the suite's wide-text interfaces.
#pragma once
#include <string>
#include <string_view>

namespace lxsuite {

// Invalid bytes become U+FFFD.
std::u16string toUtf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
// The NUL-terminated text, "" for null.
std::u16string_view wideView(const char16_t* text);

}  // namespace lxsuite
