// The host's lock file <home>/lxtray.lock, locked for the life of the host
// before it touches the control socket: a second host for the same home
// stops here instead of taking the socket for stale while the first one is
// still setting it up. The lock ends with the process, however it ends.
#pragma once
#include <string>
#include "platform/linux/unique_fd.h"

namespace lxsuite::tray {

using lxappaware::platform::UniqueFd;

class HostLock {
public:
    // Creates `path` (0600) when missing, locks it without waiting and
    // writes our process id into it. Throws std::runtime_error with a
    // one-line reason when another host holds it or it cannot be used.
    explicit HostLock(const std::string& path);

private:
    UniqueFd fd_;
};

}  // namespace lxsuite::tray
