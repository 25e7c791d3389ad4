#include <cstdlib>
#include <iostream>

#include "catalog_file.h"
#include "catalog_scanner.h"
#include "command_line.h"
#include "commands.h"
#include "common/suite_home.h"
#include "common/threshold_document.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

// How many of `ids` the threshold configuration leaves unwatched.
std::string notWatched(const std::vector<std::string>& ids) {
    const std::string path = configDir() + "/appaware.xml";
    const ThresholdDocumentCheck config = checkSealedThresholdFile(path);
    if (!config.loads) return "none watched: " + path + " does not load (" + config.problem + ")";
    size_t count = 0;
    for (const std::string& id : ids) count += config.watchedIds.count(id) ? 0u : 1u;
    if (count == 0) return "all watched";
    return std::to_string(count) + " not watched (lxsuite config watch-catalog watches them)";
}

int scan() {
    std::string error;
    auto ids = scanCatalog(error);
    if (!error.empty()) return fail("catalog scan: " + error);
    std::cout << "catalog: " << ids.size() << " applications written to " << catalog::catalogPath() << "; "
              << notWatched(ids) << "\n";
    return 0;
}

}  // namespace

void addCatalogCommands(CommandLine& cli) {
    CLI::App* catalog = cli.group(cli.root(), "catalog", "the software catalogue");
    cli.command(*catalog, "scan", "write Config/catalog.json from the software installed on this machine", scan)
        ->footer("The applications are the Debian packages with programs, named by their desktop entries.");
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
