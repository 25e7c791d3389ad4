// Command groups of the lxsuite tool. Each returns the process exit code and
// prints errors as one line on standard error.
#pragma once
#include <string>
#include <vector>

namespace lxsuite::tool {

using Args = std::vector<std::string>;  // arguments after the group name

int runCatalogCommand(const Args& args);  // catalog scan
int runEventsCommand(const Args& args);   // events [--user NAME] [--json]
int runQueryCommand(const Args& args);    // query SUBCOMMAND ...
int runReportCommand(const Args& args);   // report [RANGE] [--user NAME] [-o FILE] [--csv DIR]

// Writes Config/catalog.json from this machine's installed software and
// returns the identifiers of the applications found (used by init).
std::vector<std::string> scanCatalog(std::string& error);

}  // namespace lxsuite::tool
