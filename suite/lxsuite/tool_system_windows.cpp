#include "tool_system.h"

#include <windows.h>
#include <aclapi.h>

#include "common/owner_only_security_windows.h"
#include "common/unique_handle_windows.h"
#include "common/windows_files.h"
#include "common/windows_text.h"
#include "platform/module.h"
#include "platform/paths.h"

namespace lxsuite::tool {

namespace {

std::string ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : fromWide(path.substr(0, slash));
}

}  // namespace

int runHostProgram(std::string& error) {
    const std::string folder = ownFolder();
    if (folder.empty()) {
        error = "cannot find this program's folder";
        return 1;
    }
    const std::string host = folder + "\\lxtray.exe";
    std::wstring commandLine = L"\"" + toWide(host) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(toWide(host).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        error = "cannot run " + host + ": " + systemMessage(::GetLastError());
        return 1;
    }
    const lxsuite::UniqueHandle process(started.hProcess);
    const lxsuite::UniqueHandle thread(started.hThread);
    // Ctrl-C on the console is the host's to handle; we wait for its end.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    if (!::GetExitCodeProcess(process.get(), &code)) code = 1;
    return static_cast<int>(code);
}

bool restrictToOwner(const std::string& folder) {
    OwnerOnlySecurity security;
    SECURITY_ATTRIBUTES* attributes = security.attributes();
    if (!attributes) return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(attributes->lpSecurityDescriptor, &present, &dacl, &defaulted) || !present)
        return false;
    std::wstring name = toWide(folder);
    return ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                   dacl, nullptr) == ERROR_SUCCESS;
}

bool pathExists(const std::string& path) {
    return ::GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isRegularFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool createOwnerFolder(const std::string& folder, std::string& error) {
    OwnerOnlySecurity security;
    if (!security.attributes()) {
        error = "cannot make a descriptor for " + folder;
        return false;
    }
    if (::CreateDirectoryW(toWide(folder).c_str(), security.attributes())) return true;
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS) return true;
    error = "cannot create " + folder + ": " + systemMessage(code);
    return false;
}

bool createFileIfMissing(const std::string& path, const std::string& contents, mode_t, bool& created,
                         std::string& error) {
    created = false;
    OwnerOnlySecurity security;
    if (!security.attributes()) {
        error = "cannot make a descriptor for " + path;
        return false;
    }
    const std::wstring name = toWide(path);
    lxsuite::UniqueHandle file(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return true;
        error = "cannot create " + path + ": " + systemMessage(code);
        return false;
    }
    const bool written = writeAllToHandle(file.get(), contents);
    if (!file.closeNow() || !written) {
        error = "cannot write " + path;
        ::DeleteFileW(name.c_str());
        return false;
    }
    created = true;
    return true;
}

std::string appDataFolder() { return lxappaware::platform::userAppDataFolder(); }

bool localCalendarTime(std::time_t seconds, std::tm& local) { return ::localtime_s(&local, &seconds) == 0; }

std::string modulePath(const std::string& folder, const char* suiteName) {
    return folder + "\\" + lxappaware::platform::moduleFileName(suiteName);
}

void* loadedModule(const std::string& folder, const char* suiteName) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              toWide(modulePath(folder, suiteName)).c_str(), &module))
        return nullptr;
    return module;
}

}  // namespace lxsuite::tool
