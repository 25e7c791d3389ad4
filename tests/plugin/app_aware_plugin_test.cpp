/*
 * Drives the plug-in through bind and unbind, by direct calls and by events of the user centre.
 * Its behaviour is judged by the started flag, the two timer flags, the lines in the suite's log
 * and the number of threads in the process. Tests clear the log after creating the plug-in, so
 * that expected lines can be counted exactly. A bound plug-in runs two timer threads, so the
 * thread count must be the earlier baseline plus two while bound and the baseline again after
 * unbinding.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "host/centres.h"
#include "host/host_services.h"
#include "plugin/app_aware_plugin.h"
#include "threshold/thresholds.h"
#include "suite_fixture.h"

using namespace lxappaware;
using namespace std::chrono;

namespace {

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) ++count;
    return count;
}

// Linux keeps one entry per thread of the process in this folder.
size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Threads of this process before any timer; a first thread is started and
// joined so that helper threads some runtimes add with it are counted too.
size_t baselineThreads() {
    std::thread([] {}).join();
    return threadCount();
}

// Timer threads end shortly after their stop; wait for the count to settle.
bool threadsSettleAt(size_t expected) {
    // Returns at the first match, so it serves for threads that are still to appear as well as for
    // those about to end. It does not check that the count stays there afterwards.
    const auto deadline = steady_clock::now() + seconds(10);
    while (threadCount() != expected) {
        if (steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// The argument is inserted as raw XML. An empty one leaves out the Sampling element, and the
// default period then shows up as the 59000 ms timer line.
std::string config(const std::string& sampling) {
    return "<ApplicationAware>" + sampling +
           "<SystemPerf><CPU>90</CPU><Memory>90</Memory><IO>100</IO></SystemPerf></ApplicationAware>";
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { lxtest::loadSuiteModules(); }
};

// A plug-in with a configuration of its own, loaded from the test's home when
// asked as the process-wide record would be, and registered with the user
// centre as the host's factory does. Leaves the user centre and waits for its
// timer threads before it goes, as the records they read go with it.
class OwnPlugin {
public:
    // The baseline is taken before the plug-in exists, so any thread the plug-in starts counts as
    // extra in the destructor's wait.
    OwnPlugin() : baseThreads_(baselineThreads()) {
        // The callback captures this and returns a reference to config_, so the object must stay
        // in place for as long as the plug-in lives. call_once lets concurrent callers share a
        // single read of the configuration.
        plugin_ = AppAwarePlugin::create(host::HostServices::standard(), [this]() -> const Thresholds& {
            std::call_once(loaded_, [this] { config_ = Thresholds::read(host::HostServices::standard()); });
            return config_;
        });
    }
    ~OwnPlugin() {
        if (!plugin_) return;
        // Leaving the centre comes first: otherwise a bind event arriving after onUnbind() could
        // start the timers again.
        if (auto* centre = host::userCenter())
            if (auto* registry = centre->observers())
                registry->removeObserver(static_cast<uc::IUserStateObserver*>(plugin_));
        plugin_->onUnbind();
        EXPECT_TRUE(threadsSettleAt(baseThreads_));
        delete plugin_;
    }
    OwnPlugin(const OwnPlugin&) = delete;
    OwnPlugin& operator=(const OwnPlugin&) = delete;

    AppAwarePlugin* operator->() const { return plugin_; }

private:
    const size_t baseThreads_;
    std::once_flag loaded_;
    Thresholds config_;
    AppAwarePlugin* plugin_ = nullptr;
};

TEST_F(PluginTest, InitBoundStartsBothTimersAndLaterBindOnlyLogs) {
    lxtest::SuiteHome home;
    home.writeEncryptedConfig(config("<Sampling><Frequency>10</Frequency><Time>3</Time></Sampling>"));
    OwnPlugin plugin;
    ASSERT_NE(plugin.operator->(), nullptr);
    home.clearLog();
    EXPECT_TRUE(plugin->Init(nullptr));
    EXPECT_TRUE(plugin->started() && plugin->monitorTimerSet() && plugin->uploadTimerSet());
    EXPECT_TRUE(host::userCenter()->bindDevice("tester"));
    std::string log = home.logText();
    EXPECT_GE(countOf(log, "INFO lxappaware:"), 3u) << log;
    EXPECT_EQ(countOf(log, "AppAwarePlugin::Init AppAware::start:  [device binded] \n"), 1u) << log;
    // One line comes from Init(), which finds the device bound already, and one from the bind
    // event. The timer lines below still occur once each, since the second bind starts nothing.
    EXPECT_EQ(countOf(log, "AppAwarePlugin::onBind onDeviceBind, user[ tester ] \n"), 2u) << log;
    // The monitor timer waits for Frequency minus Time: 10 s - 3 s = 7000 ms. The other timer, for
    // uploads, runs once an hour and does not depend on these two values.
    EXPECT_EQ(countOf(log, "threadTimer, timeout: 7000 \n"), 1u) << log;
    EXPECT_EQ(countOf(log, "threadTimer, timeout: 3600000 \n"), 1u) << log;
    EXPECT_TRUE(host::userCenter()->unbindDevice());
    EXPECT_FALSE(plugin->started() || plugin->monitorTimerSet() || plugin->uploadTimerSet());
    log = home.logText();
    EXPECT_EQ(countOf(log, "onDeviceUnBind \n"), 1u) << log;
}

TEST_F(PluginTest, InitUnboundReturnsFalseAndTheBindEventStarts) {
    lxtest::SuiteHome home;
    home.writeEncryptedConfig(config(""));
    home.unbindInFile();
    OwnPlugin plugin;
    home.clearLog();
    EXPECT_FALSE(plugin->Init(nullptr));
    EXPECT_FALSE(plugin->started() || plugin->monitorTimerSet());
    std::string log = home.logText();
    EXPECT_EQ(countOf(log, "INFO lxappaware:"), 1u) << log;
    EXPECT_EQ(countOf(log, "AppAwarePlugin::Init AppAware::start:  [device unbind] \n"), 1u) << log;
    // Init() returned false, but OwnPlugin's plug-in is registered with the centre, so the event
    // still reaches it and starts both timers.
    EXPECT_TRUE(host::userCenter()->bindDevice("ann"));
    EXPECT_TRUE(plugin->started() && plugin->monitorTimerSet() && plugin->uploadTimerSet());
    log = home.logText();
    EXPECT_EQ(countOf(log, "onDeviceBind, user[ ann ] \n"), 1u) << log;
    EXPECT_EQ(countOf(log, "threadTimer, timeout: 59000 \n"), 1u) << log;
}

TEST_F(PluginTest, InitWithoutConfigFailsAndBindStillStartsWithDefaults) {
    lxtest::SuiteHome home;
    // No configuration is written to this home, so Init() has nothing to load, while a later bind
    // works with default thresholds.
    OwnPlugin plugin;
    home.clearLog();
    EXPECT_FALSE(plugin->Init(nullptr));
    EXPECT_FALSE(plugin->started());
    std::string log = home.logText();
    EXPECT_EQ(countOf(log, "ERROR lxappaware:"), 1u) << log;
    EXPECT_EQ(countOf(log, "AppAwarePlugin::Init AppAware::start failed: config load failed \n"), 1u) << log;
    // The failure line reads "start failed:", so this text matches only the line that reports the
    // bind state. Init() must give up before it writes that line.
    EXPECT_EQ(countOf(log, "AppAware::start: "), 0u) << log;
    EXPECT_TRUE(host::userCenter()->bindDevice("tester"));
    EXPECT_TRUE(plugin->started());
    log = home.logText();
    EXPECT_EQ(countOf(log, "threadTimer, timeout: 59000 \n"), 1u) << log;
}

TEST_F(PluginTest, MonitorPeriodTooLongSaturatesAndIsLogged) {
    struct Case {
        const char* sampling;
        const char* timeout;  // the timer's line
        bool logged;          // the level-4 line
    };
    // The period in milliseconds is (Frequency - Time) * 1000 and has to fit in 32 bits. 4999999 s
    // would give 4999999000, more than 4294967295, so it is cut to 4294967294 and logged. 4294967
    // s gives 4294967000, which still fits and passes unchanged without an error line.
    for (const Case& c : {
             // 4 999 999 000 ms would wrap to 705 031 704 (under 12 minutes).
             Case{"<Frequency>5000000</Frequency><Time>1</Time>", "threadTimer, timeout: 4294967294 \n", true},
             Case{"<Frequency>4294968</Frequency><Time>1</Time>", "threadTimer, timeout: 4294967000 \n", false},
         }) {
        SCOPED_TRACE(c.sampling);
        // Each case needs a home and a plug-in of its own, because OwnPlugin reads its
        // configuration at most once.
        lxtest::SuiteHome home;
        home.writeEncryptedConfig(config(std::string("<Sampling>") + c.sampling + "</Sampling>"));
        OwnPlugin plugin;
        home.clearLog();
        plugin->onBind("tester");
        const std::string log = home.logText();
        EXPECT_EQ(countOf(log, c.timeout), 1u) << log;
        EXPECT_EQ(countOf(log, "ERROR lxappaware:"), c.logged ? 1u : 0u) << log;
        if (c.logged) {
            EXPECT_EQ(countOf(log,
                              "AppAwarePlugin::onBind monitor period too long, seconds: 4999999 "
                              ", using ms: 4294967294 \n"),
                      1u)
                << log;
        }
    }
}

TEST_F(PluginTest, UnbindWithoutBindLogsNothing) {
    lxtest::SuiteHome home;
    AppAwarePlugin plugin;
    home.clearLog();
    // Both ways of unbinding must do nothing, not even log, when no bind came before.
    plugin.onUnbind();
    plugin.onDeviceUnBind();
    EXPECT_EQ(home.logText(), "");
    EXPECT_FALSE(plugin.started());
}

TEST_F(PluginTest, BindUnbindBindMakesAFreshPairOfTimers) {
    lxtest::SuiteHome home;
    const size_t baseThreads = baselineThreads();
    AppAwarePlugin plugin;
    home.clearLog();
    plugin.onBind("a");
    EXPECT_TRUE(plugin.monitorTimerSet() && plugin.uploadTimerSet());
    EXPECT_TRUE(threadsSettleAt(baseThreads + 2));
    plugin.onUnbind();
    EXPECT_FALSE(plugin.started() || plugin.monitorTimerSet() || plugin.uploadTimerSet());
    // Waiting until the old pair is gone makes the later count of baseline plus two show a new
    // pair and not threads left over from the first.
    EXPECT_TRUE(threadsSettleAt(baseThreads));
    plugin.onBind("b");
    EXPECT_TRUE(plugin.started() && plugin.monitorTimerSet() && plugin.uploadTimerSet());
    EXPECT_TRUE(threadsSettleAt(baseThreads + 2));
    const std::string log = home.logText();
    // Two binds with two timers each give four lines; the unbind between them adds none.
    EXPECT_EQ(countOf(log, "threadTimer, timeout:"), 4u) << log;
    EXPECT_EQ(countOf(log, "onDeviceBind, user[ a ] \n"), 1u);
    EXPECT_EQ(countOf(log, "onDeviceBind, user[ b ] \n"), 1u);
    EXPECT_EQ(countOf(log, "AppAwarePlugin::onUnbind onDeviceUnBind \n"), 1u);
    plugin.onUnbind();
    EXPECT_TRUE(threadsSettleAt(baseThreads));
}

TEST_F(PluginTest, ConcurrentBindsStartOnePair) {
    lxtest::SuiteHome home;
    const size_t baseThreads = baselineThreads();
    AppAwarePlugin plugin;
    home.clearLog();
    // The threads yield until this flag is set, so that the sixteen calls come as close together
    // as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> binders;
    for (int i = 0; i < 16; ++i)
        binders.emplace_back([&] {
            while (!go) std::this_thread::yield();
            // No user is passed, yet the log lines below must name tester, so the name cannot come
            // from the argument.
            plugin.onDeviceBind(nullptr);
        });
    go = true;
    for (auto& t : binders) t.join();
    EXPECT_TRUE(threadsSettleAt(baseThreads + 2));
    const std::string log = home.logText();
    EXPECT_EQ(countOf(log, "onDeviceBind, user[ tester ] \n"), 16u);
    // All sixteen calls log their bind, but only one of them may start the pair of timers.
    EXPECT_EQ(countOf(log, "threadTimer, timeout:"), 2u);
    plugin.onUnbind();
    EXPECT_TRUE(threadsSettleAt(baseThreads));
}

TEST_F(PluginTest, ConcurrentBindAndUnbindEndConsistent) {
    lxtest::SuiteHome home;
    const size_t baseThreads = baselineThreads();
    AppAwarePlugin plugin;
    // One plug-in serves all rounds, so a round begins in whatever state the last one left, bound
    // or unbound.
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> go{false};
        std::vector<std::thread> workers;
        for (int i = 0; i < 6; ++i)
            workers.emplace_back([&, i] {
                while (!go) std::this_thread::yield();
                for (int n = 0; n < 10; ++n) {
                    // At equal n three threads bind and three unbind, and each thread alternates:
                    // thread 0 begins with a bind, thread 1 with an unbind.
                    if ((i + n) % 2 == 0)
                        plugin.onBind("tester");
                    else
                        plugin.onUnbind();
                }
            });
        go = true;
        for (auto& t : workers) t.join();
        // Read after the joins, when no call is in progress. Which call came last is left to
        // chance, so the test asks only that the flags agree with each other.
        const bool started = plugin.started();
        ASSERT_EQ(plugin.monitorTimerSet(), started) << "round " << round;
        ASSERT_EQ(plugin.uploadTimerSet(), started) << "round " << round;
        // No timer thread outlives its release.
        ASSERT_TRUE(threadsSettleAt(baseThreads + (started ? 2 : 0))) << "round " << round;
    }
    // The last round may have ended bound; the timers must be stopped before the plug-in goes out
    // of scope.
    plugin.onUnbind();
    EXPECT_TRUE(threadsSettleAt(baseThreads));
}

}  // namespace
