/*
 * Locates module folders and loads a module with dlopen only after its file and the folder around
 * it pass checks of type, mode and owner. loadVerifiedModule joins the folder to the platform's
 * file name, has verifyModuleFile judge the path, and turns each verdict into an error text or a
 * load. The folder helpers return an empty string when they have no answer, and the loader rejects
 * that as a folder.
 */
#include "module_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/linux/unique_fd.h"
#include "platform/module.h"

namespace lxsuite {

using lxappaware::platform::moduleFileName;
using lxappaware::platform::UniqueFd;

namespace {

bool trustedOwner(uid_t owner) { return owner == 0 || owner == geteuid(); }

bool writableByOthers(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// Drops the file type bits and prints at least four octal digits, so 0100775 becomes "0775".
std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a module file or its folder could have been changed by someone else;
// false when it could not. `what` names it in the reason ("it", "its folder X").
bool unsafeBecause(const struct stat& info, const std::string& what, std::string& reason) {
    // The wording also picks the expected type: exactly "it" means a regular file and anything
    // else a directory, so callers must keep that word.
    const bool folder = what != "it";
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        reason = what + (folder ? " is not a directory" : " is not a regular file");
    else if (writableByOthers(info.st_mode))
        reason = what + " is writable by others (mode " + modeText(info.st_mode) + ")";
    else if (!trustedOwner(info.st_uid))
        reason = what + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    else
        return false;
    return true;
}

}  // namespace

std::string moduleFolderOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) {
        return {};
    }
    char resolved[PATH_MAX];
    // Links are resolved here, so the result is the folder where the file really lies and not that
    // of a link to it.
    if (!realpath(info.dli_fname, resolved)) {
        return {};
    }
    std::string path(resolved);
    size_t slash = path.find_last_of('/');
    // For a file directly under the root, the cut at 0 would leave an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string resolveModuleDirectory(const std::string& moduleFolder, std::string_view directory) {
    std::string dir(directory);
    for (char& c : dir) {
        // Windows-style requests work too: "..\" becomes "../", then "..", and ends as the module
        // folder plus "/..".
        if (c == '\\') {
            c = '/';
        }
    }
    // The size test keeps a lone "/" from shrinking to an empty string, which would mean the
    // module folder.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    if (dir.empty()) {
        return moduleFolder;
    }
    if (dir.front() == '/') {
        return dir;
    }
    // A relative request has no base when the module folder is unknown.
    if (moduleFolder.empty()) {
        return {};
    }
    return moduleFolder + "/" + dir;
}

ModuleCheck verifyModuleFile(const std::string& path, std::string* reason) {
    std::string ignored;
    // Binding to a local string when no reason is wanted spares every later step a null test.
    std::string& why = reason ? *reason : ignored;
    why.clear();
    // The descriptor pins the file we judge; O_NOFOLLOW refuses a link.
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // Kept in a local because the string assignments below may change errno.
        const int error = errno;
        // With O_NOFOLLOW, a link as the last part of the path fails with ELOOP.
        if (error == ELOOP) {
            why = "it is a symbolic link";
            return ModuleCheck::Unsafe;
        }
        why = std::strerror(error);
        return error == ENOENT ? ModuleCheck::NotFound : ModuleCheck::Failed;
    }
    struct stat file {};
    if (fstat(fd.get(), &file) != 0) {
        why = std::strerror(errno);
        return ModuleCheck::Failed;
    }
    // O_NONBLOCK lets a FIFO open without waiting for a writer, and it is then turned away here by
    // its type.
    if (unsafeBecause(file, "it", why)) return ModuleCheck::Unsafe;
    size_t slash = path.find_last_of('/');
    // "m.so" gives ".", "/m.so" gives "/" and "/a/m.so" gives "/a".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat dir {};
    if (stat(folder.c_str(), &dir) != 0) {
        why = "its folder " + folder + ": " + std::strerror(errno);
        return ModuleCheck::Failed;
    }
    // Whoever may write the folder may swap the file after this check.
    if (unsafeBecause(dir, "its folder " + folder, why)) return ModuleCheck::Unsafe;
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
    std::string reason;
    result.check = verifyModuleFile(path, &reason);
    switch (result.check) {
        case ModuleCheck::Ok:
            break;
        case ModuleCheck::NotFound:
            result.error = "module not found: " + path;
            return result;
        case ModuleCheck::Unsafe:
            result.error = "module " + file + " failed verification: " + path + ": " + reason;
            return result;
        case ModuleCheck::Failed:
            result.error = "cannot examine module " + path + ": " + reason;
            return result;
    }
    // RTLD_NOW resolves all symbols at once, so a missing one fails here and not in a later call.
    result.handle = dlopen(path.c_str(), RTLD_NOW);
    if (!result.handle) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* failure = dlerror();
        // The check had passed; resetting it keeps Ok from appearing with a null handle.
        result.check = ModuleCheck::Failed;
        result.error = std::string("cannot load module: ") + (failure ? failure : path);
    }
    return result;
}

}  // namespace lxsuite
