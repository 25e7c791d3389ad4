#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/event.h"
#include "suite_fixture.h"
#include "util/thread_timer.h"

using namespace lxappaware;
using namespace std::chrono;

namespace {

// Counts the calls of each slot; slot 0 may be made to take a while or to raise.
class CountingTarget : public TimerObject {
public:
    void onTimerEvent() override {
        ++ticks;
        if (outsideTicks) ++*outsideTicks;
        if (tickDuration.count() > 0) std::this_thread::sleep_for(tickDuration);
        notify();
        if (raise) throw std::runtime_error("target failed");
    }
    void onTimerEventForce() override {
        ++forced;
        if (forcedWaitsFor)
            while (!*forcedWaitsFor) std::this_thread::sleep_for(milliseconds(1));
        notify();
    }
    bool waitFor(const std::function<bool()>& done, milliseconds limit = seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, done);
    }

    std::atomic<int> ticks{0};
    std::atomic<int> forced{0};
    std::atomic<bool> destroyed{false};
    milliseconds tickDuration{0};
    bool raise = false;
    std::atomic<int>* outsideTicks = nullptr;     // outlives the target
    std::atomic<bool>* forcedWaitsFor = nullptr;  // outlives the target

private:
    void notify() {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
};

// The timer is gone once its thread has ended and the owner let go. A weak
// pointer expires before the destructor has run, so what the object owns is
// waited for in the same way.
template <class T>
bool endsWithin(const std::weak_ptr<T>& object, milliseconds limit = seconds(10)) {
    const auto deadline = steady_clock::now() + limit;
    while (!object.expired()) {
        if (steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

TEST(ThreadTimer, ForcedCallFirstThenOnePerPeriod) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(20, target);
    timer->start();
    ASSERT_TRUE(target->waitFor([&] { return target->ticks >= 3; }));
    EXPECT_EQ(target->forced, 1);
    timer->stop();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    EXPECT_TRUE(endsWithin(watch));
}

TEST(ThreadTimer, FirstTickComesOnePeriodAfterStart) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(300, target);
    const auto begin = steady_clock::now();
    timer->start();
    ASSERT_TRUE(target->waitFor([&] { return target->ticks >= 1; }));
    EXPECT_GE(steady_clock::now() - begin, milliseconds(290));
    timer->stop();
}

TEST(ThreadTimer, StopDuringALongCallLetsItFinishAndMakesNoMore) {
    std::atomic<int> ticks{0};
    auto target = std::make_shared<CountingTarget>();
    target->tickDuration = milliseconds(200);
    target->outsideTicks = &ticks;
    std::weak_ptr<CountingTarget> targetWatch = target;
    auto timer = std::make_shared<ThreadTimer>(0, target);
    target.reset();  // the timer holds the only reference now
    timer->start();
    while (ticks == 0) std::this_thread::sleep_for(milliseconds(1));
    timer->stop();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    ASSERT_TRUE(endsWithin(watch));
    EXPECT_EQ(ticks, 1);
    // The timer took its target with it.
    EXPECT_TRUE(endsWithin(targetWatch));
}

TEST(ThreadTimer, StopRightAfterStartStillMakesTheForcedCallOnce) {
    // The forced call lasts until the stop is made: a slow caller must not
    // let a zero period slip a tick in between start and stop.
    std::atomic<bool> stopped{false};
    auto target = std::make_shared<CountingTarget>();
    target->forcedWaitsFor = &stopped;
    auto timer = std::make_shared<ThreadTimer>(0, target);
    timer->start();
    timer->stop();
    stopped = true;
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    ASSERT_TRUE(endsWithin(watch));
    EXPECT_EQ(target->forced, 1);
    EXPECT_EQ(target->ticks, 0);
}

TEST(ThreadTimer, SecondStartMakesNoSecondThread) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(3600000, target);
    timer->start();
    timer->start();
    ASSERT_TRUE(target->waitFor([&] { return target->forced >= 1; }));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(target->forced, 1);
    timer->stop();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    EXPECT_TRUE(endsWithin(watch));
}

TEST(ThreadTimer, PeriodZeroCallsWithoutPauseUntilStopped) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(0, target);
    timer->start();
    ASSERT_TRUE(target->waitFor([&] { return target->ticks >= 1000; }));
    timer->stop();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    EXPECT_TRUE(endsWithin(watch));
}

TEST(ThreadTimer, WithoutTargetOnlyWaitsForTheStop) {
    auto timer = std::make_shared<ThreadTimer>(1, nullptr);
    timer->start();
    std::this_thread::sleep_for(milliseconds(20));
    timer->stop();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    EXPECT_TRUE(endsWithin(watch));
}

TEST(ThreadTimer, StopBeforeStartHasNoEffect) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(3600000, target);
    timer->stop();
    timer->start();
    ASSERT_TRUE(target->waitFor([&] { return target->forced >= 1; }));
    std::this_thread::sleep_for(milliseconds(30));
    std::weak_ptr<ThreadTimer> watch = timer;
    EXPECT_FALSE(watch.expired());  // still waiting out its hour
    timer->stop();
    timer.reset();
    EXPECT_TRUE(endsWithin(watch));
}

TEST(ThreadTimer, NotOwnedBySharedPointerRaisesBadWeakPtr) {
    ThreadTimer timer(10, nullptr);
    EXPECT_THROW(timer.start(), std::bad_weak_ptr);
}

TEST(ThreadTimer, StopEventThatCannotBeMadeRaisesAndStartsNoThread) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(0, target, [] { return std::unique_ptr<platform::AutoResetEvent>(); });
    EXPECT_THROW(timer->start(), std::system_error);
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_EQ(target->forced, 0);
    EXPECT_EQ(target.use_count(), 2);  // ours and the timer's: no thread holds it
}

class FailingEvent : public platform::AutoResetEvent {
public:
    void signal() override {}
    platform::WaitResult wait(uint32_t) override { return platform::WaitResult::Failed; }
};

class TimerWithSuite : public ::testing::Test {
protected:
    void SetUp() override { lxtest::loadSuiteModules(); }
    lxtest::SuiteHome home_;
};

TEST_F(TimerWithSuite, ConstructorLogsThePeriod) {
    home_.clearLog();
    ThreadTimer timer(3600000, nullptr);
    const std::string log = home_.logText();
    EXPECT_NE(log.find("utils/threadtimer:"), std::string::npos) << log;
    EXPECT_NE(log.find("ThreadTimer::ThreadTimer threadTimer, timeout: 3600000 \n"), std::string::npos) << log;
}

TEST_F(TimerWithSuite, FailedWaitEndsTheLoopWithAnErrorLine) {
    auto target = std::make_shared<CountingTarget>();
    auto timer = std::make_shared<ThreadTimer>(0, target, [] { return std::make_unique<FailingEvent>(); });
    timer->start();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    ASSERT_TRUE(endsWithin(watch));
    EXPECT_EQ(target->forced, 1);
    EXPECT_EQ(target->ticks, 0);  // a failed wait is no time-out
    EXPECT_NE(home_.logText().find("waiting for the stop event failed"), std::string::npos);
}

TEST_F(TimerWithSuite, RaisingTargetIsLoggedAndTheTimerGoesOn) {
    auto target = std::make_shared<CountingTarget>();
    target->raise = true;
    auto timer = std::make_shared<ThreadTimer>(1, target);
    timer->start();
    ASSERT_TRUE(target->waitFor([&] { return target->ticks >= 3; }));
    timer->stop();
    std::weak_ptr<ThreadTimer> watch = timer;
    timer.reset();
    ASSERT_TRUE(endsWithin(watch));
    EXPECT_NE(home_.logText().find("threadTimer, error: target failed"), std::string::npos);
}

}  // namespace
