// Wide text of the suite's interfaces. The UTF-8/UTF-16 codec is the
// plug-in's (platform/text.h): one codec, one rule for ill-formed input.
#pragma once
#include <string>
#include <string_view>
#include "platform/text.h"

namespace lxsuite {

using lxappaware::platform::utf16ToUtf8;
using lxappaware::platform::utf8ToUtf16;

// The NUL-terminated text, "" for null.
std::u16string_view wideView(const char16_t* text);

}  // namespace lxsuite
