// The host's control endpoint: one request line and one reply line per
// connection, and only clients running as our own user are served. On
// Linux the Unix stream socket <home>/lxtray.sock, mode 0600; on Windows the
// named pipe that controlSocketPath() names, local clients only, its
// descriptor granting our user alone and naming it as owner.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lxsuite::tray {

class ControlSocket {
public:
    using Handler = std::function<std::string(const std::string&)>;

    // Linux: binds `path`, replacing a stale socket left by a host that
    // died; fails when another host answers there or the path is something
    // else. Windows: creates the pipe's first instance; fails when another
    // process holds that name. The caller holds the host lock, so no other
    // host takes it meanwhile. Throws std::runtime_error with a one-line
    // reason.
    explicit ControlSocket(std::string path);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    const std::string& path() const;

    // Waits until a client has come (true) or `interrupt` (what
    // ShutdownSignals::waitable gives) is ready (false; left unread).
    bool waitForClient(intptr_t interrupt);

    // Serves the client that has come: reads its whole line (at most 4096
    // bytes within one deadline of 2 s, however the client spreads it),
    // writes the handler's reply (within 2 s more) and closes it. A client of
    // another user gets its refusal after its line, so it always finds the
    // reply. Gives up on the client as soon as `interrupt` becomes ready,
    // leaving that for the caller.
    void serveOne(const Handler& handler, intptr_t interrupt);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lxsuite::tray
