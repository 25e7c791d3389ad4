// SIGINT and SIGTERM as a readable descriptor. Construct before any thread
// starts: the signals are blocked for the whole process, so threads created
// later (the plug-in's timers) inherit the mask and only this descriptor
// hears them.
#pragma once
#include "platform/linux/unique_fd.h"

namespace lxsuite::tray {

using lxappaware::platform::UniqueFd;

class ShutdownSignals {
public:
    ShutdownSignals();  // throws std::runtime_error when signalfd fails
    int fd() const { return fd_.get(); }
    // The signal number read, 0 when none was pending.
    int take();

private:
    UniqueFd fd_;
};

}  // namespace lxsuite::tray
