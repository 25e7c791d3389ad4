// One periodic job on a thread of its own: slot 1 of the target once when the
// thread starts, then slot 0 after every period until stop(). The period runs
// from the end of one call to the start of the next.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include "host/host_services.h"
#include "platform/event.h"
#include "util/timer_object.h"

namespace lxappaware {

class ThreadTimer : public std::enable_shared_from_this<ThreadTimer> {
public:
    using EventFactory = std::function<std::unique_ptr<platform::AutoResetEvent>()>;

    // `target` may be empty: the thread then only waits for the stop. The
    // log lines go to `services`, which must outlive the thread.
    ThreadTimer(uint32_t periodMs, std::shared_ptr<TimerObject> target,
                host::HostServices& services = host::HostServices::standard());
    // As above with the stop event made by `makeEvent` (tests inject faults).
    ThreadTimer(uint32_t periodMs, std::shared_ptr<TimerObject> target, EventFactory makeEvent,
                host::HostServices& services = host::HostServices::standard());
    ~ThreadTimer();

    ThreadTimer(const ThreadTimer&) = delete;
    ThreadTimer& operator=(const ThreadTimer&) = delete;

    // Starts the detached thread, which holds a reference to this timer.
    // A second call does nothing. Raises std::system_error when the stop
    // event or the thread cannot be made (no thread runs then), and
    // std::bad_weak_ptr when the timer is not owned by a shared pointer.
    void start();
    // Asks the thread to end after the call it may be running; does not wait.
    // No effect before start().
    void stop();

    uint32_t period() const { return period_; }

private:
    void run();
    void callTarget(bool force);

    const uint32_t period_;
    std::shared_ptr<TimerObject> target_;
    EventFactory makeEvent_;
    host::HostServices& services_;
    std::unique_ptr<platform::AutoResetEvent> stopEvent_;
};

}  // namespace lxappaware
