#include "suite_home.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "module_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "windows_text.h"

namespace lxsuite {

namespace {

std::string environment(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return fromWide(value);
}

}  // namespace

std::string suiteHome() {
    if (std::string home = environment(L"LXSUITE_HOME"); !home.empty()) return home;
    const std::string roaming = lxappaware::platform::userAppDataFolder();
    return roaming.empty() ? std::string() : roaming + "\\lxsuite";
}

std::string configDir() { return suiteHome() + "/Config"; }
std::string logsDir() { return suiteHome() + "/Logs"; }
std::string logFile() { return logsDir() + "/lxsuite.log"; }
std::string eventsDir() { return suiteHome() + "/Events"; }

std::string controlSocketPath() {
    // Pipe names are one namespace for the machine: the name carries a hash
    // of the home (case folded, as the file system compares it).
    std::string home = lxappaware::platform::asciiLowerCase(suiteHome());
    for (char& c : home)
        if (c == '/') c = '\\';
    uint64_t hash = 14695981039346656037ull;
    for (char c : home) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "\\\\.\\pipe\\lxtray-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

std::string hostLockPath() { return suiteHome() + "/lxtray.lock"; }

// Modules and programs lie in one folder on Windows.
std::string programModuleDirectory() {
    return moduleFolderOf(reinterpret_cast<const void*>(&programModuleDirectory));
}

}  // namespace lxsuite
