#include <iostream>
#include "commands.h"

namespace lxsuite::tool {

int runEventsCommand(const Args&) {
    std::cerr << "lxsuite: events: not available in this build\n";
    return 2;
}

}  // namespace lxsuite::tool
