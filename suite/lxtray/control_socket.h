// The host's control socket <home>/lxtray.sock: a Unix stream socket, mode
// 0600, one request line and one reply line per connection, and only peers
// running as our own user are served.
#pragma once
#include <functional>
#include <string>
#include "common/unique_fd.h"

namespace lxsuite::tray {

class ControlSocket {
public:
    // Binds `path`, replacing a stale socket left by a host that died; fails
    // when another host answers there or the path is something else.
    // Throws std::runtime_error with a one-line reason.
    explicit ControlSocket(std::string path);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    int fd() const { return listener_.get(); }
    const std::string& path() const { return path_; }

    // Accepts one pending connection, reads its line (bounded in time and
    // size), writes the handler's reply and closes it.
    void serveOne(const std::function<std::string(const std::string&)>& handler);

private:
    std::string path_;
    UniqueFd listener_;
};

}  // namespace lxsuite::tray
