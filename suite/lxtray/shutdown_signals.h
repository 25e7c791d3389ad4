// What asks the host to stop, as something its loop can wait on: SIGINT and
// SIGTERM on Linux; Ctrl-C, Ctrl-Break and the console's close on Windows.
// Construct before any thread starts: on Linux the signals are blocked for
// the whole process, so threads created later (the plug-in's timers)
// inherit the mask and only this object hears them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace lxsuite::tray {

class ShutdownSignals {
public:
    ShutdownSignals();  // throws std::runtime_error when it cannot listen
    // On Windows a console that closes waits (a few seconds at most) for
    // this: the process ends as soon as its handler returns.
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // Ready while a request is pending: a descriptor on Linux, an event
    // HANDLE on Windows.
    intptr_t waitable() const;
    // What asked ("signal 15", "Ctrl-C"), "" when nothing was pending.
    std::string take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace lxsuite::tray
