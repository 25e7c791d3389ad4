// The tray host: loads the suite modules and the plug-in, then serves the
// control socket until a shutdown request (see ShutdownSignals).
#pragma once

namespace lxsuite::tray {

class TrayHost {
public:
    // The process exit code: 0 after a clean shutdown, 1 when start-up fails
    // (reason on standard error).
    int run();
};

}  // namespace lxsuite::tray
