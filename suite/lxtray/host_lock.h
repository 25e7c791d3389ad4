// The host's lock file <home>/lxtray.lock, locked for the life of the host
// before it touches its control socket or pipe: a second host for the same
// home stops here instead of taking the socket for stale while the first one
// is still setting it up. The lock ends with the process, however it ends.
#pragma once
#include <memory>
#include <string>

namespace lxsuite::tray {

class HostLock {
public:
    // Creates `path` (ours alone) when missing, locks it without waiting and
    // writes our process id into it. Throws std::runtime_error with a
    // one-line reason when another host holds it or it cannot be used.
    explicit HostLock(const std::string& path);
    ~HostLock();
    HostLock(const HostLock&) = delete;
    HostLock& operator=(const HostLock&) = delete;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

}  // namespace lxsuite::tray
