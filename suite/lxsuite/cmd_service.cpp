// lxsuite service: the host as a systemd user service of the calling user.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "command_line.h"
#include "commands.h"
#include "common/directories.h"
#include "common/suite_home.h"
#include "file_output.h"
#include "program_run.h"

namespace lxsuite::tool {

namespace {

const char* const kUnitName = "lxtray.service";

// systemd's folder of the user's own units; "" when there is no home.
std::string userUnitDirectory() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/systemd/user";
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.config/systemd/user" : std::string();
}

bool hasControlCharacter(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// systemd expands %-specifiers in every value used here, and $VARIABLE in
// command lines; quoting keeps blanks inside one word.
std::string unitWord(const std::string& text, bool commandLine) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        if (c == '%') out.push_back('%');
        if (c == '$' && commandLine) out.push_back('$');
        out.push_back(c);
    }
    return out + "\"";
}

std::string escapedText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '%') out.push_back('%');
        out.push_back(c);
    }
    return out;
}

std::string unitText(const std::string& host, const char* suiteHomeVariable) {
    std::string text =
        "# Written by lxsuite service install; lxsuite service uninstall removes it.\n"
        "[Unit]\n"
        "Description=lxsuite tray host (log: " +
        escapedText(logFile()) +
        ")\n"
        "Documentation=man:lxtray(1)\n"
        "\n"
        "[Service]\n"
        "ExecStart=" +
        unitWord(host, true) + "\n";
    if (suiteHomeVariable)
        text += "Environment=" + unitWord(std::string("LXSUITE_HOME=") + suiteHomeVariable, false) + "\n";
    text +=
        "Restart=on-failure\n"
        "RestartSec=10\n"
        "\n"
        "[Install]\n"
        "WantedBy=default.target\n";
    return text;
}

// Runs systemctl --user with `args`; false after saying why.
bool systemctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"systemctl", "--user"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = runProgram(argv);
    std::string command = "systemctl --user";
    for (const std::string& arg : args) command += " " + arg;
    if (!run.started) {
        fail("service: " + run.error);
        return false;
    }
    if (run.exitCode != 0) {
        fail("service: " + command + " failed" +
             (run.exitCode < 0 ? std::string(" (signal)") : " (exit " + std::to_string(run.exitCode) + ")"));
        return false;
    }
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int install() {
    char self[PATH_MAX];
    if (!::realpath("/proc/self/exe", self)) return fail("service: cannot find this program's folder");
    std::string host(self);
    host = host.substr(0, host.find_last_of('/')) + "/lxtray";
    if (::access(host.c_str(), X_OK) != 0) return fail("service: cannot run " + host + ": " + std::strerror(errno));
    // A host that cannot start would only be restarted again and again.
    if (!isDirectory(configDir()))
        return fail("service: suite home " + suiteHome() + " is not set up (run: lxsuite init)");
    const char* homeVariable = std::getenv("LXSUITE_HOME");
    if (homeVariable && !*homeVariable) homeVariable = nullptr;
    // The service does not start in this folder.
    if (homeVariable && homeVariable[0] != '/')
        return fail("service: LXSUITE_HOME must be an absolute path for the service");
    if (hasControlCharacter(host) || hasControlCharacter(suiteHome()))
        return fail("service: a path holds a control character, which a unit file cannot");

    const std::string folder = userUnitDirectory();
    if (folder.empty()) return fail("service: HOME is not set");
    const std::string unit = folder + "/" + kUnitName;
    if (!createDirectories(folder)) return fail("service: cannot create " + folder + ": " + std::strerror(errno));
    std::string error;
    if (!writeFileAtomically(unit, unitText(host, homeVariable), 0644, error)) return fail("service: " + error);
    std::cout << "wrote " << unit << "\n";
    if (!systemctl({"daemon-reload"}) || !systemctl({"enable", "--now", kUnitName})) return 1;
    std::cout << kUnitName << " enabled and started; its log: " << logFile() << "\n";
    return 0;
}

int uninstall() {
    if (userUnitDirectory().empty()) return fail("service: HOME is not set");
    const std::string unit = userUnitDirectory() + "/" + kUnitName;
    struct stat info {};
    if (::lstat(unit.c_str(), &info) != 0) return fail("service: " + unit + " is not there (nothing installed)");
    if (!systemctl({"disable", "--now", kUnitName})) return 1;
    if (::unlink(unit.c_str()) != 0) return fail("service: cannot remove " + unit + ": " + std::strerror(errno));
    std::cout << "removed " << unit << "\n";
    return systemctl({"daemon-reload"}) ? 0 : 1;
}

int status() {
    const ProgramRun run = runProgram({"systemctl", "--user", "--no-pager", "status", kUnitName});
    if (!run.started) return fail("service: " + run.error);
    if (run.exitCode != 0) return fail(std::string("service: ") + kUnitName + " is not running");
    return 0;
}

}  // namespace

void addServiceCommands(CommandLine& cli) {
    CLI::App* service = cli.group(cli.root(), "service", "the host as a systemd user service");
    service->footer(
        "Runs the host (lxtray, beside this program) as the systemd user service\n"
        "lxtray.service of the calling user, restarted when it fails.");
    cli.command(*service, "install", "write, enable and start the user's lxtray.service for this suite home", install)
        ->footer("Writes ~/.config/systemd/user/lxtray.service, enables it and starts it now.");
    cli.command(*service, "uninstall", "stop and disable lxtray.service and remove its file", uninstall);
    cli.command(*service, "status", "systemctl's status of the service; exit 1 unless it runs", status);
}

}  // namespace lxsuite::tool
