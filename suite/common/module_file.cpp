#include "module_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/linux/unique_fd.h"
#include "platform/module.h"

namespace lxsuite {

using lxappaware::platform::moduleFileName;
using lxappaware::platform::UniqueFd;

namespace {

bool trustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

bool writableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

std::string moduleFolderOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) {
        return {};
    }
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) {
        return {};
    }
    std::string path(resolved);
    size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolveModuleDirectory(const std::string& moduleFolder, std::string_view directory) {
    std::string dir(directory);
    for (char& c : dir) {
        if (c == '\\') {
            c = '/';
        }
    }
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    if (dir.empty()) {
        return moduleFolder;
    }
    if (dir.front() == '/') {
        return dir;
    }
    if (moduleFolder.empty()) {
        return {};
    }
    return moduleFolder + "/" + dir;
}

ModuleCheck verifyModuleFile(const std::string& path) {
    // The descriptor pins the file we judge; O_NOFOLLOW refuses a link.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return errno == ENOENT ? ModuleCheck::NotFound : errno == ELOOP ? ModuleCheck::Unsafe : ModuleCheck::Failed;
    }
    struct stat file {};
    if (fstat(fd.get(), &file) != 0) {
        return ModuleCheck::Failed;
    }
    if (!S_ISREG(file.st_mode) || writableByOthers(file.st_mode) || !trustedOwner(file.st_uid)) {
        return ModuleCheck::Unsafe;
    }
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat dir {};
    if (stat(folder.c_str(), &dir) != 0) {
        return ModuleCheck::Failed;
    }
    // Whoever may write the folder may swap the file after this check.
    if (!S_ISDIR(dir.st_mode) || writableByOthers(dir.st_mode) || !trustedOwner(dir.st_uid)) {
        return ModuleCheck::Unsafe;
    }
    return ModuleCheck::Ok;
}

ModuleLoad loadVerifiedModule(const std::string& folder, std::string_view suiteName) {
    ModuleLoad result;
    std::string file = moduleFileName(suiteName);
    if (file.empty() || folder.empty()) {
        result.error = "invalid module name or folder";
        return result;
    }
    std::string path = folder + "/" + file;
    result.check = verifyModuleFile(path);
    switch (result.check) {
        case ModuleCheck::Ok:
            break;
        case ModuleCheck::NotFound:
            result.error = "module not found: " + path;
            return result;
        case ModuleCheck::Unsafe:
            result.error = "module failed verification: " + path;
            return result;
        case ModuleCheck::Failed:
            result.error = "cannot examine module " + path + ": " + std::strerror(errno);
            return result;
    }
    result.handle = dlopen(path.c_str(), RTLD_NOW);
    if (!result.handle) {
        const char* reason = dlerror();
        result.check = ModuleCheck::Failed;
        result.error = std::string("cannot load module: ") + (reason ? reason : path);
    }
    return result;
}

}  // namespace lxsuite
