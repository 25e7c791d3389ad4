// lxsuite: the suite's command-line tool.
#include <iostream>
#include <string>

#include "command_line.h"
#include "commands.h"

namespace lxsuite::tool {

int fail(const std::string& text, int code) {
    std::cerr << "lxsuite: " << text << "\n";
    return code;
}

}  // namespace lxsuite::tool

int main(int argc, char** argv) {
    using namespace lxsuite::tool;
    try {
        CommandLine cli;
        for (auto add : {addInitCommands, addConfigCommands, addHostCommands, addSettingsCommands, addCatalogCommands,
                         addEventsCommands, addQueryCommands, addReportCommands, addServiceCommands})
            add(cli);
        return cli.run(argc, argv);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
