// A client of the running host's control socket.
#pragma once
#include <string>

namespace lxsuite::tool {

struct HostReply {
    bool reached = false;  // false: no host answered (see error)
    std::string line;      // the reply line without its end
    std::string error;
};

// How long the host may take to reply when nothing longer is asked for.
constexpr int kHostReplySeconds = 90;

// Sends one request line to the host (<home>/lxtray.sock; on Windows its
// named pipe, checked to be our own user's) and reads the reply line,
// waiting at most `replySeconds`.
HostReply askHost(const std::string& request, int replySeconds = kHostReplySeconds);

}  // namespace lxsuite::tool
