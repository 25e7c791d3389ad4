#include "platform/user_alert.h"

#include <windows.h>

#include <cstdio>

#include "platform/text.h"

namespace lxappaware::platform {

void alertUser(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    const std::u16string wideTitle = utf8ToUtf16(title);
    const std::u16string wideText = utf8ToUtf16(text);
    ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wideText.c_str()),
                  reinterpret_cast<const wchar_t*>(wideTitle.c_str()), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace lxappaware::platform
