#include "process_visibility.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

namespace lxsuite::tray {

namespace {

struct DirectoryCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool isProcessId(const char* name) {
    if (!*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

}  // namespace

ProcessVisibility probeProcessVisibility() {
    // /proc mounted with hidepid hides even the first process from others.
    struct stat first {};
    if (::stat("/proc/1", &first) != 0 && errno == ENOENT) return ProcessVisibility::OwnUserOnly;
    const std::unique_ptr<DIR, DirectoryCloser> proc(::opendir("/proc"));
    if (!proc) return ProcessVisibility::All;
    const uid_t self = ::geteuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        if (!isProcessId(entry->d_name)) continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || info.st_uid == self) continue;
        char target[PATH_MAX];
        if (::readlink((folder + "/exe").c_str(), target, sizeof target) >= 0) return ProcessVisibility::All;
        // Kernel threads have no image and a process may just have ended:
        // only a refusal tells.
        if (errno == EACCES || errno == EPERM) return ProcessVisibility::OwnUserOnly;
    }
    return ProcessVisibility::All;
}

std::string effectiveUserName() {
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

}  // namespace lxsuite::tray
