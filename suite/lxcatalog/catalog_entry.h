// One application of the software catalogue as Config/catalog.json stores it.
#pragma once
#include <string>
#include <vector>

namespace lxsuite::catalog {

struct CatalogEntry {
    std::string id;
    std::string displayName;
    std::string displayIcon;  // UTF-8 here; the module hands it out as UTF-16
    std::string publisher;
    std::string installLocation;
    std::string version;
    std::vector<std::string> dataFolders;
    std::vector<std::string> executables;  // absolute paths
};

}  // namespace lxsuite::catalog
