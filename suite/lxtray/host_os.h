// What the host asks of its own process and system, one file per system.
#pragma once
#include <string>

namespace lxsuite::tray {

// The text of lxtray --help.
const char* hostUsage();

// Keeps the process's memory (the seed, the database key, the login token)
// out of core dumps and away from other processes of the user where the
// system allows it; "" when done, else the reason.
std::string protectProcessMemory();

// The plug-in's sampler holds two files of every process between its two
// snapshots: lifts the soft limit of open files where there is one.
void raiseOpenFileLimit();

bool isDirectory(const std::string& path);

}  // namespace lxsuite::tray
