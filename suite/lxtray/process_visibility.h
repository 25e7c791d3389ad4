// What of other users' processes this process may read. The image path and
// the I/O counters of a process of another user take root or CAP_SYS_PTRACE;
// without, the plug-in sees only the programs of the host's own user.
#pragma once
#include <string>

namespace lxsuite::tray {

enum class ProcessVisibility { All, OwnUserOnly };

// All for root or with CAP_SYS_PTRACE; otherwise tries the processes of
// other users until one answers or refuses, All when there is none to try.
ProcessVisibility probeProcessVisibility();

// The name of the effective user ("uid N" when it has none).
std::string effectiveUserName();

}  // namespace lxsuite::tray
