// Paths and messages between the suite's UTF-8 strings and the wide calls
// of Windows (wchar_t is UTF-16 there).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace lxsuite {

std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);

// The system's message for an error code, one line ("error <n>" when it has
// none).
std::string systemMessage(DWORD code);

}  // namespace lxsuite
