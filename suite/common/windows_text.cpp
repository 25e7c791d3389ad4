#include "windows_text.h"

#include "platform/text.h"

namespace lxsuite {

std::wstring toWide(std::string_view text) {
    const std::u16string wide = lxappaware::platform::utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string fromWide(std::wstring_view text) {
    const std::u16string wide(text.begin(), text.end());
    return lxappaware::platform::utf16ToUtf8(wide);
}

std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer) text = fromWide(std::wstring_view(buffer, length));
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace lxsuite
