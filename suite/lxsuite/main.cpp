// lxsuite: the suite's command-line tool.
#include <iostream>
#include <string>

#include "common/suite_version.h"
#include "tool_commands.h"

namespace lxsuite::tool {

namespace {

const char* const kUsage =
    "usage: lxsuite COMMAND [ARGS]\n"
    "  init                       set up the suite home\n"
    "  config encrypt FILE [-o OUT] | config show\n"
    "                             seal or show the threshold configuration\n"
    "  start                      run the host in the foreground\n"
    "  bind NAME | unbind         bind this device to a user / unbind it (host running)\n"
    "  notify ID                  post a notification in the host\n"
    "  status                     bound user, device and host process\n"
    "  set KEY VALUE | get KEY    settings\n"
    "  catalog ...                the software catalogue\n"
    "  events ...                 the event log\n"
    "  query ...                  the application-awareness history\n"
    "  report ...                 the history as an HTML page (or CSV files)\n"
    "  service install | uninstall | status\n"
    "                             the host as a systemd user service\n"
    "Every command takes --help; --version prints the version.\n";

int dispatch(const std::string& command, const Args& args) {
    if (command == "init") return runInitCommand(args);
    if (command == "config") return runConfigCommand(args);
    if (command == "start") return runStartCommand(args);
    if (command == "bind" || command == "unbind" || command == "notify" || command == "status")
        return runHostCommand(command, args);
    if (command == "set") return runSetCommand(args);
    if (command == "get") return runGetCommand(args);
    if (command == "catalog") return runCatalogCommand(args);
    if (command == "events") return runEventsCommand(args);
    if (command == "query") return runQueryCommand(args);
    if (command == "service") return runServiceCommand(args);
    if (command == "report") return runReportCommand(args);
    return fail("unknown command " + command + " (see lxsuite --help)", 2);
}

}  // namespace

bool wantsHelp(const Args& args) {
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") return true;
    return false;
}

int fail(const std::string& text, int code) {
    std::cerr << "lxsuite: " << text << "\n";
    return code;
}

}  // namespace lxsuite::tool

int main(int argc, char** argv) {
    using namespace lxsuite::tool;
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "lxsuite " << lxsuite::kSuiteVersion << "\n";
        return 0;
    }
    try {
        return dispatch(command, Args(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        return fail(command + ": " + e.what());
    }
}
