// lxtray: the suite's tray host.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/suite_version.h"
#include "host_os.h"
#include "tray_host.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::cout << lxsuite::tray::hostUsage();
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::cout << "lxtray " << lxsuite::kSuiteVersion << "\n";
            return 0;
        }
        std::cerr << "lxtray: unexpected argument " << argv[1] << " (see --help)\n";
        return 2;
    }
    lxsuite::tray::raiseOpenFileLimit();
    const int code = lxsuite::tray::TrayHost().run();
    // The plug-in's timer threads may still be finishing their last tick;
    // static destructors of the modules would pull their state away from
    // under them, so leave without running any.
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(code);
}
