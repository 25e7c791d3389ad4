#include <cstdlib>
#include <iostream>

#include "catalog_file.h"
#include "catalog_scanner.h"
#include "commands.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

constexpr const char* kUsage =
    "usage: lxsuite catalog scan\n"
    "\n"
    "  scan    write Config/catalog.json from the software installed on this\n"
    "          machine (Debian packages with programs, named by their desktop\n"
    "          entries)\n";

}  // namespace

int runCatalogCommand(const Args& args) {
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] != "scan") {
        std::cerr << "lxsuite: catalog: unknown command '" << args[0] << "' (try --help)\n";
        return 2;
    }
    if (args.size() > 1) {
        if (args[1] == "--help" || args[1] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "lxsuite: catalog scan: unexpected argument '" << args[1] << "'\n";
        return 2;
    }
    std::string error;
    auto ids = scanCatalog(error);
    if (!error.empty()) {
        std::cerr << "lxsuite: catalog scan: " << error << "\n";
        return 1;
    }
    std::cout << "catalog: " << ids.size() << " applications written to " << catalog::catalogPath() << "\n";
    return 0;
}

std::vector<std::string> scanCatalog(std::string& error) {
    error.clear();
    catalog::ScanSources sources;
    sources.appDataFolder = appDataFolder();
    std::vector<catalog::CatalogEntry> applications;
    if (!catalog::CatalogScanner(sources).scan(applications, error)) return {};
    if (!catalog::writeCatalogFile(catalog::catalogPath(), applications, error)) return {};
    std::vector<std::string> ids;
    ids.reserve(applications.size());
    for (const auto& app : applications) ids.push_back(app.id);
    return ids;
}

}  // namespace lxsuite::tool
