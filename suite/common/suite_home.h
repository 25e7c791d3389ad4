// Where the suite keeps its files: $LXSUITE_HOME, else ~/.local/share/lxsuite.
//   Config/   seed, settings.json, account.json, catalog.json, appaware.xml
//   Logs/     lxsuite.log
//   Documents/<account>/appaware/appaware.dat
//   Events/   the event log of each user
//   lxtray.sock  the host's control socket
//   lxtray.lock  held by the running host
#pragma once
#include <string>

namespace lxsuite {

std::string suiteHome();
std::string configDir();  // <home>/Config
std::string logsDir();    // <home>/Logs
std::string eventsDir();  // <home>/Events
std::string controlSocketPath();
std::string hostLockPath();

// Folder of the suite's modules: <folder of the calling module or program>
// for modules, <exe>/../lib/lxsuite for programs.
std::string programModuleDirectory();

}  // namespace lxsuite
