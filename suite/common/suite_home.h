// Where the suite keeps its files: $LXSUITE_HOME, else ~/.local/share/lxsuite
// (on Windows %LXSUITE_HOME%, else lxsuite in the roaming application data).
//   Config/   seed, settings.json, account.json, catalog.json, appaware.xml
//   Logs/     lxsuite.log
//   Documents/<account>/appaware/appaware.dat
//   Events/   the event log of each user
//   lxtray.sock  the host's control socket (on Windows a named pipe,
//                \\.\pipe\lxtray-<hash of the home>)
//   lxtray.lock  held by the running host
#pragma once
#include <string>

namespace lxsuite {

std::string suiteHome();
std::string configDir();  // <home>/Config
std::string logsDir();    // <home>/Logs
std::string logFile();    // <home>/Logs/lxsuite.log, the log of every module
std::string eventsDir();  // <home>/Events
std::string controlSocketPath();
std::string hostLockPath();

// Folder of the suite's modules: <folder of the calling module or program>
// for modules, <exe>/../lib/lxsuite for programs; on Windows the one folder
// of modules and programs alike.
std::string programModuleDirectory();

}  // namespace lxsuite
