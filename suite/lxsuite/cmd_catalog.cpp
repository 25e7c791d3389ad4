#include <iostream>
#include "commands.h"

namespace lxsuite::tool {

int runCatalogCommand(const Args&) {
    std::cerr << "lxsuite: catalog: not available in this build\n";
    return 2;
}

std::vector<std::string> scanCatalog(std::string& error) {
    error = "catalog scan not available";
    return {};
}
}  // namespace lxsuite::tool
