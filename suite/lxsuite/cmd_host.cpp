#include <charconv>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "common/settings_file.h"
#include "common/suite_home.h"
#include "lxaccount/account_file.h"
#include "host_client.h"
#include "tool_system.h"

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

int start() {
    std::string error;
    const int code = runHostProgram(error);
    return error.empty() ? code : fail("start: " + error);
}

int printReply(const std::string& command, const HostReply& reply);

// Sends "command [argument]" to the host and prints what it did.
int askHostTo(const std::string& command, const std::string& argument, int replySeconds = kHostReplySeconds) {
    const std::string request = argument.empty() ? command : command + " " + argument;
    const HostReply reply = askHost(request, replySeconds);
    if (!reply.reached) return fail(reply.error);
    return printReply(command, reply);
}

// "ok TEXT" prints TEXT; "error REASON" is a failure of `command`.
int printReply(const std::string& command, const HostReply& reply) {
    if (reply.line.rfind("ok", 0) == 0 && (reply.line.size() == 2 || reply.line[2] == ' ')) {
        std::cout << (reply.line.size() > 3 ? reply.line.substr(3) : std::string("ok")) << "\n";
        if (command == "status") sayWhatTheHostSees(reply.line);
        return 0;
    }
    const std::string reason = reply.line.rfind("error ", 0) == 0 ? reply.line.substr(6) : reply.line;
    return fail(command + ": " + reason);
}

// The suite's paths are UTF-8 on every system.
std::filesystem::path pathOf(const std::string& text) { return std::u8string(text.begin(), text.end()); }

// One line per history in the suite home: whose, where, how large.
void printHistories() {
    std::error_code error;
    const std::string documents = suiteHome() + "/Documents";
    std::vector<std::string> users;
    for (const auto& account : std::filesystem::directory_iterator(pathOf(documents), error)) {
        const std::u8string name = account.path().filename().u8string();
        const std::string user(name.begin(), name.end());
        if (isRegularFile(documents + "/" + user + "/appaware/appaware.dat")) users.push_back(user);
    }
    std::sort(users.begin(), users.end());
    if (users.empty()) std::cout << "no history in " << printable(documents) << "\n";
    for (const std::string& user : users) {
        const std::string file = documents + "/" + user + "/appaware/appaware.dat";
        const uintmax_t bytes = std::filesystem::file_size(pathOf(file), error);
        std::cout << "history of " << printable(user) << ": " << printable(file) << " ("
                  << (error ? 0 : (bytes + 1023) / 1024) << " KiB)\n";
    }
}

int status() {
    const HostReply reply = askHost("status");
    if (reply.reached) {
        const int code = printReply("status", reply);
        if (code == 0) printHistories();
        return code;
    }
    // The host keeps nothing the files do not: say what they hold.
    const account::AccountState stored = account::readAccountState();
    std::cout << "bound=" << (stored.bound && !stored.boundUser.empty() ? printable(stored.boundUser) : "-")
              << " device=" << (stored.deviceId.empty() ? "-" : printable(stored.deviceId)) << " (stored in "
              << account::accountFilePath() << ")\n";
    printHistories();
    return fail(reply.error);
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

    cli.command(cli.root(), "status", "the bound user, the device, the host and the histories", status);
}

}  // namespace lxsuite::tool
