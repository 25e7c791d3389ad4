// lxsuite service on Windows: the host as a systemd user service has no
// counterpart here; the command says so instead of pretending.
#include "tool_commands.h"

namespace lxsuite::tool {

int runServiceCommand(const Args&) {
    return fail(
        "service: the host runs as a systemd user service on Linux only; on Windows start it with "
        "lxsuite start",
        2);
}

}  // namespace lxsuite::tool
