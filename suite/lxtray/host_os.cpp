#include "host_os.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace lxsuite::tray {

const char* hostUsage() {
    return "Usage: lxtray [--help | --version]\n\n"
           "Runs the suite host in the foreground: loads the suite modules and the\n"
           "application-awareness plug-in and serves <suite home>/lxtray.sock.\n"
           "Stop it with SIGINT or SIGTERM.\n";
}

std::string protectProcessMemory() {
    // Not dumpable also keeps other processes of the user out of its memory.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return "cannot make the process non-dumpable";
    return {};
}

void raiseOpenFileLimit() {
    // The default soft limit would cut the sampler short on a busy machine.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace lxsuite::tray
