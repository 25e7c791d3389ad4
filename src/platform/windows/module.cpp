#include "platform/module.h"

#include <windows.h>

#include <atomic>
#include <vector>
#include "platform/text.h"
#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

namespace {

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && asciiLowerCase(text.substr(text.size() - suffix.size())) == suffix;
}

// The full file name of a module; empty on failure.
std::wstring moduleFile(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string moduleFileName(std::string_view suiteName) {
    if (suiteName.find_first_of("/\\") != std::string_view::npos || suiteName.find("..") != std::string_view::npos)
        return {};
    std::string_view stem = suiteName;
    if (endsWithNoCase(stem, ".dll")) stem.remove_suffix(4);
    if (stem.empty()) return {};
    if (stem.size() != suiteName.size()) return std::string(suiteName);
    std::string file(stem);
    file.append(".dll");
    return file;
}

ModuleHandle findLoadedModule(std::string_view suiteName) {
    const std::string file = moduleFileName(suiteName);
    if (file.empty()) return nullptr;
    return GetModuleHandleW(toWide(file).c_str());
}

void* findExport(ModuleHandle module, const char* symbol) {
    if (!module || !symbol) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), symbol));
}

std::string moduleFolderOf(const void* address) {
    HMODULE module = nullptr;
    if (!address || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                        static_cast<LPCWSTR>(address), &module))
        return {};
    const std::wstring file = moduleFile(module);
    const auto slash = file.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    // A module in a drive's root keeps the root's separator ("C:\").
    const bool driveRoot = slash == 2 && file[1] == L':';
    return fromWide(std::wstring_view(file).substr(0, driveRoot ? slash + 1 : slash));
}

}  // namespace lxappaware::platform

namespace lxappaware::platform {

// Windows keeps no count of unloads: a new value each time makes every
// caller look its export up again, as at every call before.
uint64_t moduleUnloadCount() {
    static std::atomic<uint64_t> calls{0};
    return ++calls;
}

}  // namespace lxappaware::platform
