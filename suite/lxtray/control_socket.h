// The host's control socket <home>/lxtray.sock: a Unix stream socket, mode
// 0600, one request line and one reply line per connection, and only peers
// running as our own user are served.
#pragma once
#include <functional>
#include <string>
#include "platform/linux/unique_fd.h"

namespace lxsuite::tray {

using lxappaware::platform::UniqueFd;

class ControlSocket {
public:
    // Binds `path`, replacing a stale socket left by a host that died; fails
    // when another host answers there or the path is something else. The
    // caller holds the host lock, so nobody else binds it meanwhile.
    // Throws std::runtime_error with a one-line reason.
    explicit ControlSocket(std::string path);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    int fd() const { return listener_.get(); }
    const std::string& path() const { return path_; }

    // Accepts one pending connection, reads its whole line (at most 4096
    // bytes within one deadline of 2 s, however the client spreads it),
    // writes the handler's reply (within 2 s more) and closes it. A peer of
    // another user gets its refusal after its line, so it always finds the
    // reply. Gives up on the client as soon as `interruptFd` becomes
    // readable (a shutdown signal), leaving that unread for the caller.
    void serveOne(const std::function<std::string(const std::string&)>& handler, int interruptFd = -1);

private:
    std::string path_;
    UniqueFd listener_;
};

}  // namespace lxsuite::tray
