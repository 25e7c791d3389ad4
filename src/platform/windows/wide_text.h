// The UTF-8 paths and names of the platform headers as the W calls take
// them, and back. wchar_t is UTF-16 on this system.
#pragma once
#include <string>
#include <string_view>
#include "platform/text.h"

namespace lxappaware::platform {

inline std::wstring toWide(std::string_view utf8) {
    const std::u16string wide = utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string fromWide(std::wstring_view wide) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace lxappaware::platform
