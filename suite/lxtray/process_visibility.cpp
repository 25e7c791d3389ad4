#include "process_visibility.h"

#include <dirent.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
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

// Root or the capability may read every process; some (a container's
// first process, say) may still refuse for reasons of their own, so only a
// process without either is judged by what the others let it read.
bool mayReadEveryProcess() {
    if (::geteuid() == 0) return true;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        const uint64_t effective = std::strtoull(line.c_str() + 7, nullptr, 16);
        return (effective >> CAP_SYS_PTRACE & 1u) != 0;
    }
    return false;
}

}  // namespace

ProcessVisibility probeProcessVisibility() {
    if (mayReadEveryProcess()) return ProcessVisibility::All;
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
