// The command groups of the lxsuite tool. Each add function declares its
// commands on the command line (see command_line.h); main.cpp calls them in
// the order of the help. A new group is a file cmd_<group>.cpp with its add
// function, declared here and listed in main.cpp and CMakeLists.txt.
#pragma once
#include <string>
#include <vector>

namespace lxsuite::tool {

class CommandLine;

void addInitCommands(CommandLine& cli);      // init
void addConfigCommands(CommandLine& cli);    // config encrypt | check | show | watch-catalog
void addHostCommands(CommandLine& cli);      // start, bind, unbind, notify, status
void addSettingsCommands(CommandLine& cli);  // settings [list | set | get | unset], set, get, unset
void addCatalogCommands(CommandLine& cli);   // catalog scan
void addEventsCommands(CommandLine& cli);    // events
void addQueryCommands(CommandLine& cli);     // query SUBCOMMAND
void addReportCommands(CommandLine& cli);    // report
void addServiceCommands(CommandLine& cli);   // service install | uninstall | status

// "lxsuite: <text>" on standard error; returns `code`.
int fail(const std::string& text, int code = 1);

// "" when `name` can be bound and have a history; else why not (for the
// user names of bind and query --user, checked alike).
std::string userNameProblem(const std::string& name);

// Writes Config/catalog.json from this machine's installed software and
// returns the identifiers of the applications found (used by init).
std::vector<std::string> scanCatalog(std::string& error);

}  // namespace lxsuite::tool
