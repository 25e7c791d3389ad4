/*
 * Builds the event from a flag under a mutex and a condition variable: signal() sets the flag and
 * wakes one waiter, and the wait that sees it clears it. The flag does not count, so two signals
 * before a wait release only one.
 */
#include "platform/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>

namespace lxappaware::platform {

namespace {

class CondVarEvent final : public AutoResetEvent {
public:
    void signal() override {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        condition_.notify_one();
    }

    WaitResult wait(uint32_t timeoutMs) override {
        try {
            std::unique_lock lock(mutex_);
            // The predicate absorbs spurious wake-ups and is tested first, so a zero timeout
            // simply polls.
            const bool seen =
                condition_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; });
            if (!seen) return WaitResult::TimedOut;
            signalled_ = false;
            return WaitResult::Signalled;
        } catch (const std::system_error&) {
            return WaitResult::Failed;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool signalled_ = false;
};

}  // namespace

std::unique_ptr<AutoResetEvent> AutoResetEvent::create() {
    return std::unique_ptr<AutoResetEvent>(new (std::nothrow) CondVarEvent());
}

}  // namespace lxappaware::platform
