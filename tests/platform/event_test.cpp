/*
 * Checks that a signal is kept until one wait takes it, that a wait without a signal lasts its
 * timeout, and that a signal from another thread ends a wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/event.h"

using namespace lxappaware::platform;
using namespace std::chrono;

namespace {

TEST(AutoResetEvent, SignalBeforeWaitIsSeenOnceThenResets) {
    auto event = AutoResetEvent::create();
    ASSERT_TRUE(event);
    event->signal();
    event->signal();  // not counted: one wait consumes it
    EXPECT_EQ(event->wait(0), WaitResult::Signalled);
    EXPECT_EQ(event->wait(0), WaitResult::TimedOut);
}

TEST(AutoResetEvent, TimesOutAfterTheTimeout) {
    auto event = AutoResetEvent::create();
    const auto begin = steady_clock::now();
    EXPECT_EQ(event->wait(50), WaitResult::TimedOut);
    // Five milliseconds of slack allow for differences in timer rounding.
    EXPECT_GE(steady_clock::now() - begin, milliseconds(45));
}

TEST(AutoResetEvent, WakesAWaiterFromAnotherThread) {
    auto event = AutoResetEvent::create();
    std::thread signaller([&] {
        std::this_thread::sleep_for(milliseconds(20));
        event->signal();
    });
    // Ten seconds is only the upper limit; the signal comes after about 20 ms.
    EXPECT_EQ(event->wait(10000), WaitResult::Signalled);
    signaller.join();
}

}  // namespace
