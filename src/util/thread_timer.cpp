#include "util/thread_timer.h"

#include <exception>
#include <system_error>
#include <thread>
#include "host/log.h"

namespace lxappaware {

namespace {

constexpr const char* kSource = "utils/threadtimer";

void logError(host::HostServices& services, int line, const char* function, const char* what) {
    try {
        services.writeLog(host::LogLevel::Error, kSource, line, function,
                          host::formatLogText("threadTimer, error:", what));
    } catch (...) {
        // Nothing is left to report with.
    }
}

}  // namespace

ThreadTimer::ThreadTimer(uint32_t periodMs, std::shared_ptr<TimerObject> target, host::HostServices& services)
    : ThreadTimer(periodMs, std::move(target), &platform::AutoResetEvent::create, services) {}

ThreadTimer::ThreadTimer(uint32_t periodMs, std::shared_ptr<TimerObject> target, EventFactory makeEvent,
                         host::HostServices& services)
    : period_(periodMs), target_(std::move(target)), makeEvent_(std::move(makeEvent)), services_(services) {
    services_.writeLog(host::LogLevel::Info, kSource, __LINE__, "ThreadTimer::ThreadTimer",
                       host::formatLogText("threadTimer, timeout:", period_));
}

ThreadTimer::~ThreadTimer() = default;

void ThreadTimer::start() {
    if (stopEvent_) return;
    auto self = shared_from_this();
    auto event = makeEvent_ ? makeEvent_() : nullptr;
    // A thread on an unusable event would take every failed wait for a
    // time-out and call its target without pause.
    if (!event)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "ThreadTimer: stop event cannot be created");
    stopEvent_ = std::move(event);
    try {
        std::thread([self] {
            try {
                self->run();
            } catch (...) {
                logError(self->services_, __LINE__, "ThreadTimer::run", "the timer thread ended by an exception");
            }
        }).detach();
    } catch (...) {
        // No thread: leave the timer as before so that a later start can retry.
        stopEvent_.reset();
        throw;
    }
}

void ThreadTimer::stop() {
    if (stopEvent_) stopEvent_->signal();
}

void ThreadTimer::callTarget(bool force) {
    if (!target_) return;
    // Targets must not raise; should one do so anyway, the timer goes on.
    try {
        if (force)
            target_->onTimerEventForce();
        else
            target_->onTimerEvent();
    } catch (const std::exception& e) {
        logError(services_, __LINE__, "ThreadTimer::run", e.what());
    } catch (...) {
        logError(services_, __LINE__, "ThreadTimer::run", "unknown exception from the timer's target");
    }
}

void ThreadTimer::run() {
    callTarget(true);
    for (;;) {
        const auto result = stopEvent_->wait(period_);
        if (result == platform::WaitResult::Signalled) return;
        if (result == platform::WaitResult::Failed) {
            logError(services_, __LINE__, "ThreadTimer::run", "waiting for the stop event failed");
            return;
        }
        callTarget(false);
    }
}

}  // namespace lxappaware
