// The notification centre (lxconfig).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <lxsuite/notification.h>

#include "lxbase_exports.h"
#include "suite_fixture.h"

namespace {

using namespace std::chrono_literals;

// The static is initialised on the first call only, so the observers and the fixture all work on
// the same instance. The module's exported getter is looked up and called in that one expression.
NC::INotificationCenter* notificationCenter() {
    static NC::INotificationCenter* centre =
        lxtest::exportOf<NC::GetNotificationCenterFn>(lxtest::buildModule("liblxconfig.so"), "GetNotificationCenter")();
    return centre;
}

// Holds a copy of the payload, so a test can inspect it after post has returned and the
// notification is gone.
struct Delivery {
    int32_t id;
    std::string data;
    std::thread::id thread;
};

// Callbacks run on whichever thread posts, so the list is guarded by a mutex. Tests read
// deliveries without it only once posting is over.
struct RecordingObserver final : NC::Observer {
    std::mutex mutex;
    std::vector<Delivery> deliveries;
    void onNotify(NC::INotification* n) override {
        std::lock_guard lock(mutex);
        const char* bytes = static_cast<const char*>(n->data());
        // Built from pointer and size, so payloads containing zero bytes survive whole. A null
        // payload is recorded as an empty string.
        deliveries.push_back(
            {n->id(), bytes ? std::string(bytes, static_cast<size_t>(n->size())) : "", std::this_thread::get_id()});
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return deliveries.size();
    }
};

// Blocks inside its callback until released, so a removal can race it.
struct SlowObserver final : NC::Observer {
    std::promise<void> entered;
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    void onNotify(NC::INotification*) override {
        // Only the first call signals and sleeps; a second set_value on the same promise would
        // throw. The sleep holds the callback open long enough for the other thread to reach
        // removeObserver, and finished turns true only after it.
        if (calls++ == 0) {
            entered.set_value();
            std::this_thread::sleep_for(300ms);
        }
        finished = true;
    }
};

// Calls back into the centre while a delivery is in progress, on the same thread. A centre that
// waited here for running deliveries would wait for itself.
struct SelfRemovingObserver final : NC::Observer {
    NC::Observer* alsoRemove = nullptr;
    std::atomic<int> calls{0};
    void onNotify(NC::INotification*) override {
        ++calls;
        notificationCenter()->removeObserver(this);
        if (alsoRemove) notificationCenter()->removeObserver(alsoRemove);
    }
};

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(lxtest::loadSuiteModules());
        centre = notificationCenter();
        ASSERT_NE(centre, nullptr);
        // The loaded modules may have observers of their own in the shared centre, so tests
        // compare against this count and not against zero.
        baseCount = centre->observerCount();
    }
    NC::INotificationCenter* centre = nullptr;
    int32_t baseCount = 0;
};

TEST_F(NotificationCenterTest, DeliversToEveryObserverOnThePostingThread) {
    RecordingObserver a, b;
    centre->addObserver(&a);
    centre->addObserver(&b);
    centre->addObserver(&a);  // a second registration is ignored
    EXPECT_EQ(centre->observerCount(), baseCount + 2);

    // Eight different byte values, so a payload that is cut short or reordered cannot pass the
    // comparison.
    const uint64_t sampleTime = 0x0102030405060708ull;
    centre->post(6, &sampleTime, sizeof sampleTime);
    centre->post(30, nullptr, 0);
    for (RecordingObserver* o : {&a, &b}) {
        ASSERT_EQ(o->count(), 2u);
        EXPECT_EQ(o->deliveries[0].id, 6);
        EXPECT_EQ(o->deliveries[0].data, std::string(reinterpret_cast<const char*>(&sampleTime), 8));
        EXPECT_EQ(o->deliveries[0].thread, std::this_thread::get_id());
        EXPECT_EQ(o->deliveries[1].id, 30);
        EXPECT_EQ(o->deliveries[1].data, "");
    }
    centre->removeObserver(&a);
    centre->removeObserver(&b);
    centre->removeObserver(&b);  // unknown by now: nothing happens
    EXPECT_EQ(centre->observerCount(), baseCount);
    // Posted after both removals; the count must stay at the two deliveries from before.
    centre->post(30, nullptr, 0);
    EXPECT_EQ(a.count(), 2u);
}

TEST_F(NotificationCenterTest, RemoveWaitsForADeliveryUnderWayOnAnotherThread) {
    SlowObserver slow;
    centre->addObserver(&slow);
    std::thread poster([&] { centre->post(30, nullptr, 0); });
    // Waits until the callback is really running. Without this the removal could come before the
    // delivery and the test would prove nothing.
    ASSERT_EQ(slow.entered.get_future().wait_for(5s), std::future_status::ready);

    centre->removeObserver(&slow);
    EXPECT_TRUE(slow.finished.load()) << "removeObserver returned while the observer was still running";
    poster.join();

    // The removed observer must not be reached again, so its call count stays at 1.
    centre->post(30, nullptr, 0);
    EXPECT_EQ(slow.calls.load(), 1);
}

TEST_F(NotificationCenterTest, RemovalFromInsideACallbackNeitherDeadlocksNorDeliversAgain) {
    SelfRemovingObserver remover;
    RecordingObserver later;
    remover.alsoRemove = &later;
    centre->addObserver(&remover);
    // Registered after remover, whose callback then removes it during the same post.
    centre->addObserver(&later);

    // Run on another thread so that a deadlock appears as a timeout with a message instead of
    // blocking the test here.
    auto posted = std::async(std::launch::async, [&] { centre->post(30, nullptr, 0); });
    ASSERT_EQ(posted.wait_for(5s), std::future_status::ready) << "post deadlocked";
    EXPECT_EQ(remover.calls.load(), 1);
    EXPECT_EQ(later.count(), 0u);  // taken out of the snapshot before its turn
    EXPECT_EQ(centre->observerCount(), baseCount);
}

TEST_F(NotificationCenterTest, ConcurrentPostsAndRemovalsNeverCallARemovedObserver) {
    struct Counting final : NC::Observer {
        std::atomic<bool> removed{false};
        std::atomic<int> lateCalls{0};
        void onNotify(NC::INotification*) override {
            if (removed) ++lateCalls;
        }
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            while (!stop) centre->post(1, nullptr, 0);
        });
    // The observer lives on the stack for one round, so removeObserver must not return while a
    // poster can still call it. The yields give the four posting threads a chance to run in
    // between.
    for (int round = 0; round < 200; ++round) {
        Counting observer;
        centre->addObserver(&observer);
        std::this_thread::yield();
        centre->removeObserver(&observer);
        // Set only after removeObserver has returned, so each call counted in lateCalls began too
        // late.
        observer.removed = true;
        std::this_thread::yield();
        EXPECT_EQ(observer.lateCalls.load(), 0);
    }
    stop = true;
    // The threads use stop and the centre by reference, so they must end before this scope does.
    for (auto& t : posters) t.join();
}

}  // namespace
