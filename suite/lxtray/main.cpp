// lxtray: the suite's tray host.
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/suite_version.h"
#include "tray_host.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::cout << "Usage: lxtray [--help | --version]\n\n"
                         "Runs the suite host in the foreground: loads the suite modules and the\n"
                         "application-awareness plug-in and serves <suite home>/lxtray.sock.\n"
                         "Stop it with SIGINT or SIGTERM.\n";
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::cout << "lxtray " << lxsuite::kSuiteVersion << "\n";
            return 0;
        }
        std::cerr << "lxtray: unexpected argument " << argv[1] << " (see --help)\n";
        return 2;
    }
    // The plug-in's sampler holds two files of every process between its two
    // snapshots; the default soft limit would cut that short on a busy machine.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    const int code = lxsuite::tray::TrayHost().run();
    // The plug-in's timer threads may still be finishing their last tick;
    // static destructors of the modules would pull their state away from
    // under them, so leave without running any.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(code);
}
