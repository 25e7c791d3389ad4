// Auto-reset event with timed waits.
#pragma once
#include <cstdint>
#include <memory>

namespace lxappaware::platform {

enum class WaitResult { Signalled, TimedOut, Failed };

class AutoResetEvent {
public:
    // Null when the event cannot be created.
    static std::unique_ptr<AutoResetEvent> create();
    virtual ~AutoResetEvent() = default;
    virtual void signal() = 0;
    // Consumes the signal; a signal set before the wait is seen at once.
    virtual WaitResult wait(uint32_t timeoutMs) = 0;
};

}  // namespace lxappaware::platform
