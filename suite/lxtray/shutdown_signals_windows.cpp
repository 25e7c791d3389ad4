#include "shutdown_signals.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "common/unique_handle_windows.h"

namespace lxsuite::tray {

namespace {

constexpr long kNothing = -1;
// Windows ends a process whose console closes this long after asking it; the
// handler gives the host a little less to stop.
constexpr DWORD kCloseGraceMs = 4000;

// The console calls its handlers on a thread of its own at any time until
// the process ends, so what they touch lives as long.
struct ConsoleRequests {
    lxsuite::UniqueHandle requested{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    lxsuite::UniqueHandle stopped{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<long> kind{kNothing};
};

ConsoleRequests& requests() {
    static ConsoleRequests& shared = *new ConsoleRequests;  // never destroyed, see above
    return shared;
}

BOOL WINAPI onConsoleEvent(DWORD type) {
    ConsoleRequests& shared = requests();
    long none = kNothing;
    shared.kind.compare_exchange_strong(none, static_cast<long>(type));
    ::SetEvent(shared.requested.get());
    // The process ends as soon as these return: wait for the host to stop.
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(shared.stopped.get(), kCloseGraceMs);
    return TRUE;
}

std::string describe(long type) {
    switch (type) {
        case CTRL_C_EVENT:
            return "Ctrl-C";
        case CTRL_BREAK_EVENT:
            return "Ctrl-Break";
        case CTRL_CLOSE_EVENT:
            return "console closed";
        case CTRL_LOGOFF_EVENT:
            return "log-off";
        case CTRL_SHUTDOWN_EVENT:
            return "system shutdown";
        default:
            return "console event " + std::to_string(type);
    }
}

}  // namespace

struct ShutdownSignals::State {};

ShutdownSignals::ShutdownSignals() : state_(std::make_unique<State>()) {
    // Made here, before the handler can run, so that the handler never
    // allocates.
    const ConsoleRequests& shared = requests();
    if (!shared.requested || !shared.stopped) throw std::runtime_error("cannot create the shutdown events");
    // A parent that ignored Ctrl-C (lxsuite start, while it waits) passes
    // that on; the host wants to hear it.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    if (!::SetConsoleCtrlHandler(onConsoleEvent, TRUE)) throw std::runtime_error("cannot handle console events");
}

ShutdownSignals::~ShutdownSignals() { ::SetEvent(requests().stopped.get()); }

intptr_t ShutdownSignals::waitable() const { return reinterpret_cast<intptr_t>(requests().requested.get()); }

std::string ShutdownSignals::take() {
    ConsoleRequests& shared = requests();
    if (::WaitForSingleObject(shared.requested.get(), 0) != WAIT_OBJECT_0) return {};
    ::ResetEvent(shared.requested.get());
    const long type = shared.kind.exchange(kNothing);
    return type == kNothing ? std::string() : describe(type);
}

}  // namespace lxsuite::tray
