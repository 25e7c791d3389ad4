// lxsuite service on Windows: the host as a systemd user service has no
// counterpart here; the commands are known, and say so instead of
// pretending.
#include "command_line.h"
#include "commands.h"

namespace lxsuite::tool {

namespace {

int linuxOnly() {
    return fail(
        "service: the host runs as a systemd user service on Linux only; on Windows start it with "
        "lxsuite start",
        2);
}

}  // namespace

void addServiceCommands(CommandLine& cli) {
    CLI::App* service = cli.group(cli.root(), "service", "the host as a systemd user service (Linux only)");
    for (const char* name : {"install", "uninstall", "status"})
        cli.command(*service, name, "not on Windows: start the host with lxsuite start", linuxOnly);
}

}  // namespace lxsuite::tool
