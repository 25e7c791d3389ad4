// Finding, checking and loading the suite's module files. A module is loaded
// only when nobody but root or this process's user could have changed it.
#pragma once
#include <string>
#include <string_view>

namespace lxsuite {

// Real folder of the module file that contains `address` ("" if unknown).
std::string moduleFolderOf(const void* address);

// The folder a load request means: "" is `moduleFolder`, an absolute path is
// itself, anything else ("..\", "../") is relative to `moduleFolder`.
std::string resolveModuleDirectory(const std::string& moduleFolder, std::string_view directory);

enum class ModuleCheck { Ok, NotFound, Unsafe, Failed };

// Ok when `path` is a regular file, not a symbolic link, and neither it nor
// its folder is writable by group or others or owned by another user than
// root or the effective user. On Windows: not a reparse point, and owned by
// and writable only for the user, LocalSystem, the Administrators or
// TrustedInstaller.
// `reason`, when given, says why it is not Ok: "it is a symbolic link", "its
// folder F is writable by others (mode 0775)" and the like.
ModuleCheck verifyModuleFile(const std::string& path, std::string* reason = nullptr);

struct ModuleLoad {
    void* handle = nullptr;  // null unless check == Ok and dlopen worked
    ModuleCheck check = ModuleCheck::Failed;
    std::string error;  // one line, empty on success
};

// Verifies and loads (RTLD_NOW; on Windows LoadLibraryExW of the full path,
// the file held open against change meanwhile) `suiteName` from `folder`.
ModuleLoad loadVerifiedModule(const std::string& folder, std::string_view suiteName);

}  // namespace lxsuite
