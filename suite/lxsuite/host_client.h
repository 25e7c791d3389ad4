// A client of the running host's control socket.
#pragma once
#include <string>

namespace lxsuite::tool {

struct HostReply {
    bool reached = false;  // false: no host answered (see error)
    std::string line;      // the reply line without its end
    std::string error;
};

// Sends one request line to the host (<home>/lxtray.sock; on Windows its
// named pipe, checked to be our own user's) and reads the reply line.
HostReply askHost(const std::string& request);

}  // namespace lxsuite::tool
