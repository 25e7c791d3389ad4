#include <iostream>
#include "commands.h"

namespace lxsuite::tool {

int runQueryCommand(const Args&) {
    std::cerr << "lxsuite: query: not available in this build\n";
    return 2;
}

}  // namespace lxsuite::tool
