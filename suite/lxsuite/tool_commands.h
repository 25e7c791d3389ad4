// The tool's own command groups (the others are in commands.h). Each returns
// the exit code; errors are one line on standard error.
#pragma once
#include "commands.h"

namespace lxsuite::tool {

int runInitCommand(const Args& args);                              // init
int runConfigCommand(const Args& args);                            // config encrypt FILE [-o OUT] | config show
int runStartCommand(const Args& args);                             // start
int runHostCommand(const std::string& command, const Args& args);  // bind NAME | unbind | notify ID | status
int runSetCommand(const Args& args);                               // set KEY VALUE
int runGetCommand(const Args& args);                               // get KEY
int runServiceCommand(const Args& args);                           // service install | uninstall | status

// true when the arguments ask for help.
bool wantsHelp(const Args& args);
// "lxsuite: <text>" on standard error; returns `code`.
int fail(const std::string& text, int code = 1);

}  // namespace lxsuite::tool
