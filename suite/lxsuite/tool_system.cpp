#include "tool_system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_bytes.h"
#include "platform/module.h"

namespace lxsuite::tool {

int runHostProgram(std::string& error) {
    char self[PATH_MAX];
    if (!::realpath("/proc/self/exe", self)) {
        error = "cannot find this program's folder";
        return 1;
    }
    std::string host(self);
    host = host.substr(0, host.find_last_of('/')) + "/lxtray";
    char* const argv[] = {const_cast<char*>("lxtray"), nullptr};
    ::execv(host.c_str(), argv);
    error = "cannot run " + host + ": " + std::strerror(errno);
    return 1;
}

bool restrictToOwner(const std::string& folder) { return ::chmod(folder.c_str(), 0700) == 0; }

bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool createOwnerFolder(const std::string& folder, std::string& error) {
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    error = "cannot create " + folder + ": " + std::strerror(errno);
    return false;
}

bool createFileIfMissing(const std::string& path, const std::string& contents, mode_t mode, bool& created,
                         std::string& error) {
    created = false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST) return true;
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = lxsuite::writeAllBytes(fd, contents);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        ::unlink(path.c_str());
        return false;
    }
    created = true;
    return true;
}

std::string appDataFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

bool localCalendarTime(std::time_t seconds, std::tm& local) { return ::localtime_r(&seconds, &local) != nullptr; }

std::string modulePath(const std::string& folder, const char* suiteName) {
    return folder + "/" + lxappaware::platform::moduleFileName(suiteName);
}

void* loadedModule(const std::string& folder, const char* suiteName) {
    void* module = ::dlopen(modulePath(folder, suiteName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module) ::dlclose(module);  // drops only the count RTLD_NOLOAD took
    return module;
}

}  // namespace lxsuite::tool
