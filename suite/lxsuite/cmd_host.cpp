#include <charconv>
#include <cstdint>
#include <iostream>

#include "host_client.h"
#include "tool_commands.h"
#include "tool_system.h"

namespace lxsuite::tool {

namespace {

const char* const kStartHelp =
    "usage: lxsuite start\n"
    "Runs the host (lxtray, beside this program) in the foreground. Stop it with Ctrl-C.\n";

const char* helpOf(const std::string& command) {
    if (command == "bind") return "usage: lxsuite bind NAME\nBinds this device to the user NAME in the running host.\n";
    if (command == "unbind") return "usage: lxsuite unbind\nUnbinds this device in the running host.\n";
    if (command == "notify")
        return "usage: lxsuite notify ID\nPosts the notification ID (e.g. 30: upload work time) in the running host.\n";
    return "usage: lxsuite status\nShows the bound user, the device identifier and the host's process id.\n";
}

size_t argumentCount(const std::string& command) { return command == "bind" || command == "notify" ? 1 : 0; }

bool isNotificationId(const std::string& text) {
    int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size();
}

// The host says processes=own-user when other users' processes are closed
// to it.
void sayWhatTheHostSees(const std::string& statusLine) {
    const std::string mark = " processes=own-user";
    const size_t at = statusLine.find(mark);
    if (at == std::string::npos || (at + mark.size() < statusLine.size() && statusLine[at + mark.size()] != ' '))
        return;
    std::cout << "the host sees only its own user's processes: other users' programs are not recorded"
                 " (run it as root or give lxtray CAP_SYS_PTRACE)\n";
}

}  // namespace

int runStartCommand(const Args& args) {
    if (wantsHelp(args)) {
        std::cout << kStartHelp;
        return 0;
    }
    if (!args.empty()) return fail("start: unexpected argument " + args[0] + " (see lxsuite start --help)", 2);
    std::string error;
    const int code = runHostProgram(error);
    return error.empty() ? code : fail("start: " + error);
}

int runHostCommand(const std::string& command, const Args& args) {
    if (wantsHelp(args)) {
        std::cout << helpOf(command);
        return 0;
    }
    if (args.size() != argumentCount(command))
        return fail(command + ": wrong arguments (see lxsuite " + command + " --help)", 2);
    if (command == "notify" && !isNotificationId(args[0])) return fail("notify: not a notification id: " + args[0], 2);
    // The host reads one line: a name with blanks or line ends would be
    // another request.
    if (command == "bind" && args[0].find_first_of(" \t\r\n") != std::string::npos)
        return fail("bind: invalid user name", 2);

    std::string request = command;
    for (const std::string& arg : args) request += " " + arg;
    const HostReply reply = askHost(request);
    if (!reply.reached) return fail(reply.error);
    if (reply.line.rfind("ok", 0) == 0 && (reply.line.size() == 2 || reply.line[2] == ' ')) {
        std::cout << (reply.line.size() > 3 ? reply.line.substr(3) : std::string("ok")) << "\n";
        if (command == "status") sayWhatTheHostSees(reply.line);
        return 0;
    }
    const std::string reason = reply.line.rfind("error ", 0) == 0 ? reply.line.substr(6) : reply.line;
    return fail(command + ": " + reason);
}

}  // namespace lxsuite::tool
