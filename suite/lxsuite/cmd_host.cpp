#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

#include "command_line.h"
#include "commands.h"
#include "common/settings_file.h"
#include "lxaccount/account_file.h"
#include "host_client.h"

namespace lxsuite::tool {

namespace {

// Settings come from a file anyone of the user may edit.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

bool isNotificationId(const std::string& text) {
    int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size();
}

int start() {
    char self[PATH_MAX];
    if (!::realpath("/proc/self/exe", self)) return fail("start: cannot find this program's folder");
    std::string host(self);
    host = host.substr(0, host.find_last_of('/')) + "/lxtray";
    char* const argv[] = {const_cast<char*>("lxtray"), nullptr};
    ::execv(host.c_str(), argv);
    return fail("start: cannot run " + host + ": " + std::strerror(errno));
}

// Sends "command [argument]" to the host and prints what it did.
int askHostTo(const std::string& command, const std::string& argument, int replySeconds = kHostReplySeconds) {
    const std::string request = argument.empty() ? command : command + " " + argument;
    const HostReply reply = askHost(request, replySeconds);
    if (!reply.reached) return fail(reply.error);
    if (reply.line.rfind("ok", 0) == 0 && (reply.line.size() == 2 || reply.line[2] == ' ')) {
        std::cout << (reply.line.size() > 3 ? reply.line.substr(3) : std::string("ok")) << "\n";
        return 0;
    }
    const std::string reason = reply.line.rfind("error ", 0) == 0 ? reply.line.substr(6) : reply.line;
    return fail(command + ": " + reason);
}

// A positive whole number of milliseconds from the settings, else `otherwise`.
int64_t settingMs(const std::string& key, int64_t otherwise) {
    const std::string text = readSetting(key).value_or("");
    int64_t ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    return error == std::errc() && end == text.data() + text.size() && ms > 0 ? ms : otherwise;
}

// The host answers notification 30 once the upload is over, which its HTTP
// time-out bounds: say so before waiting for it.
int notifyHost(const std::string& id) {
    if (id != "30") return askHostTo("notify", id);
    const int64_t uploadMs = settingMs("http_timeout_ms", 30'000);
    const std::string server = readSetting("server_base_address").value_or("");
    std::cout << "waiting for the host's upload" << (server.empty() ? "" : " to " + printable(server)) << " (at most "
              << (uploadMs + 999) / 1000 << " s, setting http_timeout_ms)" << std::endl;
    const int64_t replySeconds = std::min<int64_t>(uploadMs / 1000 + kHostReplySeconds, INT32_MAX);
    return askHostTo("notify", id, static_cast<int>(replySeconds));
}

}  // namespace

std::string userNameProblem(const std::string& name) {
    if (account::isValidUserName(name)) return {};
    return "invalid user name '" + printable(name) + "' (1 to 64 of A-Z a-z 0-9 . _ @ -, not starting with . or -)";
}

void addHostCommands(CommandLine& cli) {
    cli.command(cli.root(), "start", "run the host in the foreground", start)
        ->footer("Runs the host (lxtray, beside this program). Stop it with Ctrl-C.");

    auto name = std::make_shared<std::string>();
    CLI::App* bind = cli.command(cli.root(), "bind", "bind this device to the user NAME (host running)",
                                 [name] { return askHostTo("bind", *name); });
    bind->add_option("NAME", *name, "the user")->required()->check(userNameProblem);

    cli.command(cli.root(), "unbind", "unbind this device (host running)", [] { return askHostTo("unbind", ""); });

    auto id = std::make_shared<std::string>();
    CLI::App* notify =
        cli.command(cli.root(), "notify", "post the notification ID in the host", [id] { return notifyHost(*id); });
    notify->add_option("ID", *id, "the notification (30: upload the work time)")
        ->required()
        ->check([](const std::string& text) { return isNotificationId(text) ? "" : "not a notification id: " + text; });

    cli.command(cli.root(), "status", "the bound user, the device and the host process",
                [] { return askHostTo("status", ""); });
}

}  // namespace lxsuite::tool
