// Whole cycles against a temporary suite home with the real suite modules
// (catalogue, event log, notification centre, log); the database records in
// memory so storing faults can be injected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>
#include "child_process.h"
#include "host/centres.h"
#include "host/log.h"
#include "monitor/perf_monitor.h"
#include "platform/time.h"
#include "recording_database.h"
#include "suite_fixture.h"

namespace lxappaware {
namespace {

namespace fs = std::filesystem;

// Limits that cannot be reached: 200 percent for both shares and I/O switched off. Cycles under
// this configuration should store usage and scores but no exceptions.
constexpr const char* kQuietConfig = R"(<ApplicationAware>
  <Sampling><Frequency>2</Frequency><Time>1</Time></Sampling>
  <Threshold AppID="watched"><CPU>200</CPU><Memory>200</Memory><IO>-1</IO></Threshold>
  <SystemPerf><CPU>200</CPU><Memory>200</Memory><IO>-1</IO></SystemPerf>
</ApplicationAware>)";

// The watched application's processor limit of 0 is reached in every window.
constexpr const char* kAlarmConfig = R"(<ApplicationAware>
  <Threshold AppID="watched"><CPU Level="4">0</CPU><Memory>200</Memory><IO>-1</IO></Threshold>
  <SystemPerf><CPU>200</CPU><Memory>200</Memory><IO>-1</IO></SystemPerf>
</ApplicationAware>)";

// Records the time carried by each notification with id 6 and ignores all others, as other
// notifications may pass through the same centre.
class NotificationCounter : public NC::Observer {
public:
    void onNotify(NC::INotification* n) override {
        if (n->id() != 6) return;
        ASSERT_EQ(n->size(), 8);
        int64_t time = 0;
        // Copied bytewise because the payload is raw data with no promise of alignment for an
        // int64_t.
        std::memcpy(&time, n->data(), sizeof time);
        times.push_back(time);
    }
    std::vector<int64_t> times;
};

// Gives each test its own suite home, a catalogue that knows one application, and an observer on
// the notification centre. A test builds a monitor, optionally starts the watched child and calls
// takeSamples; it then compares writes_, the event file, the log and the notifications. Every
// cycle is synchronous, so results can be read as soon as the call returns.
class MonitorCycle : public ::testing::Test {
protected:
    void SetUp() override {
        lxtest::loadSuiteModules();
        // A private copy of sleep, so no other process on the machine counts.
        watchedExe_ = home_.file("apps/lxaw-watched-" + std::to_string(getpid()));
        fs::create_directories(fs::path(watchedExe_).parent_path());
        fs::copy_file("/bin/sleep", watchedExe_);
        // The copy must be executable by the owner to be spawned.
        fs::permissions(watchedExe_, fs::perms::owner_all);
        nlohmann::json catalog = {{"applications",
                                   {{{"id", "watched"},
                                     {"displayName", "Watched"},
                                     {"publisher", "Tests"},
                                     {"installLocation", fs::path(watchedExe_).parent_path().string()},
                                     {"executables", {watchedExe_}}}}}};
        home_.writeCatalog(catalog.dump());
        centre_ = host::notificationCenter();
        ASSERT_NE(centre_, nullptr);
        centre_->addObserver(&notifications_);
    }
    // The observer is a member of the fixture, so the centre must drop its pointer before the
    // fixture is destroyed.
    void TearDown() override { centre_->removeObserver(&notifications_); }

    std::unique_ptr<PerfMonitor> monitor(const Thresholds& thresholds) {
        // The last argument replaces the wait of the sampling window: it ignores the requested
        // length and sleeps 20 ms, which keeps tests of several cycles short.
        return std::make_unique<PerfMonitor>("tester", thresholds, std::make_unique<lxtest::RecordingDatabase>(writes_),
                                             [](int64_t) { usleep(20000); });
    }
    // Waits up to 200 times 5 ms, about a second, and then returns the child whether or not the
    // name matched.
    std::unique_ptr<lxtest::ChildProcess> startWatched() {
        auto child = std::make_unique<lxtest::ChildProcess>(std::vector<std::string>{watchedExe_, "30"});
        // Wait until the child is the copied program, not the test's fork.
        for (int i = 0; i < 200; ++i) {
            std::error_code ec;
            // The error_code overload reports an unreadable link as an empty path instead of
            // throwing, so the loop simply tries again.
            if (fs::read_symlink("/proc/" + std::to_string(child->pid()) + "/exe", ec) == watchedExe_) break;
            usleep(5000);
        }
        return child;
    }
    size_t rowsOf(const std::string& appId) const {
        size_t n = 0;
        for (const auto& r : writes_.appRecords) n += (r.appid == appId);
        return n;
    }
    // A missing file reads as no lines, so a test that expects no events needs no file to exist.
    size_t eventLines() const {
        std::ifstream in(home_.file("Events/tester.jsonl"));
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        // Moves on by one character after each hit, so overlapping matches would count too.
        for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
        return n;
    }

    lxtest::SuiteHome home_;
    std::string watchedExe_;
    // The database inside a monitor keeps a reference to this. Monitors are locals of the test
    // body and are gone before the fixture's members.
    lxtest::RecordingDatabase::Writes writes_;
    NC::INotificationCenter* centre_ = nullptr;
    NotificationCounter notifications_;
};

TEST_F(MonitorCycle, RunsUsageAndDiagnosticsAcrossCyclesOneTwoAndFour) {
    const Thresholds config = Thresholds::fromText(kQuietConfig);
    auto m = monitor(config);
    auto child = startWatched();
    m->takeSamples();
    m->takeSamples();
    // The child is killed and reaped here, so the third cycle finds no watched process.
    child->stop();
    m->takeSamples();
    child = startWatched();
    m->takeSamples();

    // Cycles 1 and 2 see the same process and extend one run; the restarted child in cycle 4
    // begins a second.
    ASSERT_EQ(writes_.runs.size(), 2u);
    const auto& first = writes_.runs[0];
    const auto& second = writes_.runs[1];
    EXPECT_EQ(first.appid, "watched");
    EXPECT_EQ(second.appid, "watched");
    EXPECT_LE(first.create_time, first.end_time);
    EXPECT_LT(first.create_time, second.create_time);
    EXPECT_LE(first.end_time, second.create_time);  // cycle 3 lies between

    // One row for each of cycles 1, 2 and 4, in which the application was running.
    EXPECT_EQ(rowsOf("watched"), 3u);
    ASSERT_EQ(writes_.usage.size(), 1u);
    const auto& [key, units] = *writes_.usage.begin();
    EXPECT_EQ(key.first, "watched");
    // Usage is kept under the start of the day, derived from the cycle's own timestamp, so the
    // three cycles add up in one entry.
    EXPECT_EQ(key.second, platform::dayStartMillis(writes_.scores.back().timestamp));
    EXPECT_EQ(units, 3);

    // The system score is stored in every cycle, including the third one without the application.
    ASSERT_EQ(writes_.scores.size(), 4u);
    for (const auto& s : writes_.scores) {
        EXPECT_EQ(s.warn, 0);
        EXPECT_GE(s.score, 0);
        EXPECT_LE(s.score, 100);
    }
    EXPECT_TRUE(writes_.exceptions.empty());
    EXPECT_TRUE(notifications_.times.empty());
    EXPECT_EQ(eventLines(), 0u);
}

TEST_F(MonitorCycle, StatisticsLineEverySecondCycleOfTheProcess) {
    const Thresholds config = Thresholds::fromText(kQuietConfig);
    auto m = monitor(config);
    auto child = startWatched();
    const std::string name = fs::path(watchedExe_).filename().string();
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Emptying the log first limits the counts below to this cycle.
        home_.clearLog();
        // The tick count is static and includes cycles run by earlier tests, so whether a line is
        // due cannot be told from the loop index. It is read before the cycle, since that is the
        // value the cycle starts from.
        const bool due = PerfMonitor::tickCount() % 2 == 0;
        m->takeSamples();
        const std::string log = home_.logText();
        EXPECT_EQ(count(log, "[SoftwareAppWareLogStatistics] " + name + "|watched|"), due ? 1u : 0u)
            << "cycle " << cycle << "\n"
            << log;
        EXPECT_EQ(count(log, "perfmon, samples start."), 1u);
    }
}

// The cycle's lines go out a batch at a time, but only after the sampling
// window: its start is in the file while the window lasts.
TEST_F(MonitorCycle, SampleStartIsLoggedBeforeTheWindowAndEveryProcessAfterTheCycle) {
    const Thresholds config = Thresholds::fromText(kQuietConfig);
    std::string logInWindow;
    // Instead of sleeping, the wait function reads the log file at the moment the window would be
    // running.
    PerfMonitor m("tester", config, std::make_unique<lxtest::RecordingDatabase>(writes_),
                  [&](int64_t) { logInWindow = home_.logText(); });
    auto child = startWatched();
    home_.clearLog();
    m.takeSamples();
    EXPECT_EQ(count(logInWindow, "perfmon, samples start."), 1u) << logInWindow;
    // Path lines must not reach the file yet: writing them inside the window would add to the
    // activity being measured.
    EXPECT_EQ(count(logInWindow, "perfmon, path "), 0u) << logInWindow;
    const std::string log = home_.logText();
    // The full line with path and pid is expected once, so batching neither loses nor repeats it.
    EXPECT_EQ(count(log, host::formatLogText("perfmon, path ", watchedExe_, " pid: ", child->pid())), 1u) << log;
    // Other processes of the machine are logged as well, not just the catalogued one.
    EXPECT_GT(count(log, "perfmon, path "), 1u);
}

TEST_F(MonitorCycle, ExceptionGoesToRowEventAndNotification) {
    const Thresholds config = Thresholds::fromText(kAlarmConfig);
    auto m = monitor(config);
    auto child = startWatched();
    m->takeSamples();

    ASSERT_EQ(writes_.scores.size(), 1u);
    EXPECT_EQ(writes_.scores[0].warn, 1);
    ASSERT_EQ(writes_.exceptions.size(), 1u);
    const auto& row = writes_.exceptions[0];
    EXPECT_EQ(row.subject, "watched");
    // 2 marks an application as the subject, and the exception type 1 below is the processor
    // limit.
    EXPECT_EQ(row.subject_type, 2);
    EXPECT_EQ(row.exception_type, 1);
    // Score, exception row, notification and event all carry the one timestamp of the cycle, which
    // is what lets them be matched later.
    EXPECT_EQ(row.timestamp, writes_.scores[0].timestamp);
    EXPECT_EQ(notifications_.times, (std::vector<int64_t>{writes_.scores[0].timestamp}));

    std::ifstream in(home_.file("Events/tester.jsonl"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const auto event = nlohmann::json::parse(line);
    EXPECT_EQ(event["subject"], "watched");
    // The level comes from the Level attribute of the CPU element in the alarm configuration.
    EXPECT_EQ(event["level"], 4);
    EXPECT_EQ(event["time"], row.timestamp);
    EXPECT_EQ(event["document"]["displayName"], "Watched");
    EXPECT_EQ(event["document"]["threshold"], 0);
}

TEST_F(MonitorCycle, StoringFailuresAreLoggedAndTheNextCycleStores) {
    const Thresholds config = Thresholds::fromText(kAlarmConfig);
    auto m = monitor(config);
    auto child = startWatched();
    // All five writes of the cycle throw.
    writes_.failing = {"addUsageTime", "insertAppRecords", "saveProcRuns", "insertSystemScore",
                       "insertExceptionRecords"};
    home_.clearLog();
    EXPECT_NO_THROW(m->takeSamples());
    const std::string log = home_.logText();
    for (const char* step :
         {"addUsageTime", "insertAppRecords", "saveProcRuns", "insertSystemScore", "insertExceptionRecords"}) {
        // One line for each step shows that every write was still attempted after the ones before
        // it had failed, and that each failure was caught by itself.
        EXPECT_EQ(count(log, std::string("perfmon, store failed[ ") + step + " ], error[ injected"), 1u) << step << "\n"
                                                                                                         << log;
    }
    EXPECT_NE(log.find("ERROR monitor/perfmon"), std::string::npos);
    EXPECT_TRUE(notifications_.times.empty());  // nothing was stored
    EXPECT_EQ(eventLines(), 1u);                // the event log is not the database

    // Now just one write fails, and the others must still go through.
    writes_.failing = {"insertAppRecords"};
    m->takeSamples();
    // The counts are 1 and not 2, because the first cycle's values were lost and are not stored
    // again later.
    EXPECT_EQ(writes_.scores.size(), 1u);
    EXPECT_EQ(writes_.exceptions.size(), 1u);
    EXPECT_EQ(writes_.usage.begin()->second, 1);
    EXPECT_EQ(notifications_.times.size(), 1u);
}

TEST_F(MonitorCycle, UnseenApplicationWritesOnlyTheSystemPart) {
    const Thresholds config = Thresholds::fromText(kQuietConfig);
    auto m = monitor(config);
    // No child was started; the application is in the catalogue but has no process, so it gets no
    // row, run or usage.
    m->takeSamples();
    EXPECT_TRUE(writes_.appRecords.empty());
    EXPECT_TRUE(writes_.runs.empty());
    EXPECT_TRUE(writes_.usage.empty());
    ASSERT_EQ(writes_.scores.size(), 1u);
    EXPECT_GT(writes_.scores[0].score, 0);  // this machine is never fully idle with zero memory
}

}  // namespace
}  // namespace lxappaware
