#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <chrono>
#include <map>
#include <thread>
#include "child_process.h"
#include "fake_catalogue.h"
#include "monitor/attribute_process.h"
#include "monitor/host_description.h"
#include "monitor/process_sampler.h"
#include "monitor/process_source.h"
#include "monitor/statistics_line.h"
#include "monitor/system_sampler.h"
#include "platform/text.h"
#include "platform/time.h"

namespace lxappaware {
namespace {

const ProcInfo* findPid(const ProcInfoList& list, pid_t pid) {
    for (const auto& p : list)
        if (p->pid == static_cast<uint32_t>(pid)) return p.get();
    return nullptr;
}

void window() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

TEST(ProcessSampler, MeasuresBusyAndWritingChildren) {
    lxtest::ChildProcess busy({"/bin/sh", "-c", "while :; do :; done"});
    lxtest::ChildProcess writer({"/bin/dd", "if=/dev/zero", "of=/dev/null", "bs=64k"});
    ASSERT_GT(busy.pid(), 0);
    ASSERT_GT(writer.pid(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let exec finish

    ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
    sampler.prime();
    window();
    ProcInfoList out;
    ASSERT_TRUE(sampler.collect(out));

    const ProcInfo* b = findPid(out, busy.pid());
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->measured);
    EXPECT_EQ(b->confirmed, 1u);
    EXPECT_GT(b->cpuDelta, 200000u);  // > 20 ms of a 0.3 s window
    EXPECT_GT(b->workingSet, 0u);
    EXPECT_EQ(b->path, std::filesystem::canonical("/bin/sh").string());

    const ProcInfo* w = findPid(out, writer.pid());
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->ioDelta, 1u << 20);

    // The sampler handed everything over; a second collect needs a new prime.
    ProcInfoList again;
    EXPECT_FALSE(sampler.collect(again));
}

// The command name in stat may hold blanks and ')' and look like the fields
// after it; only the last ')' ends it.
TEST(ProcessSampler, CommandNameThatLooksLikeFieldsIsSkippedWhole) {
    namespace fs = std::filesystem;
    char folderName[] = "/tmp/lxaw-named-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const fs::path folder(folderName);
    const fs::path program = folder / "b) R 1 2 (3) 4";
    fs::copy_file("/bin/sh", program);
    lxtest::ChildProcess busy({program.string(), "-c", "while :; do :; done"});
    ASSERT_GT(busy.pid(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let exec finish

    ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
    sampler.prime();
    window();
    ProcInfoList out;
    ASSERT_TRUE(sampler.collect(out));
    const ProcInfo* b = findPid(out, busy.pid());
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->cpuDelta, 200000u);  // > 20 ms of a 0.3 s window
    EXPECT_GT(b->workingSet, 0u);
    EXPECT_EQ(b->path, program.string());
    busy.stop();
    fs::remove_all(folder);
}

TEST(ProcessSampler, DropsExitedAndIgnoresStartedProcesses) {
    auto leaving = std::make_unique<lxtest::ChildProcess>(std::vector<std::string>{"/bin/sleep", "30"});
    const pid_t leftPid = leaving->pid();
    ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
    sampler.prime();
    leaving->stop();
    lxtest::ChildProcess arriving({"/bin/sleep", "30"});
    window();
    ProcInfoList out;
    ASSERT_TRUE(sampler.collect(out));
    EXPECT_EQ(findPid(out, leftPid), nullptr);
    EXPECT_EQ(findPid(out, arriving.pid()), nullptr);
    EXPECT_NE(findPid(out, getpid()), nullptr);
    for (const auto& p : out) EXPECT_TRUE(p->measured);
}

// A package upgrade renames a new file over a running program; procfs then
// shows the old path with " (deleted)" appended. The process must still be
// reported under its path, and a program really named so keep its name.
TEST(ProcessSampler, ReplacedProgramKeepsItsPath) {
    namespace fs = std::filesystem;
    char folderName[] = "/tmp/lxaw-replaced-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const fs::path folder(folderName);
    const fs::path replaced = folder / "tool";
    const fs::path named = folder / "other (deleted)";
    fs::copy_file("/bin/sleep", replaced);
    fs::copy_file("/bin/sleep", named);
    lxtest::ChildProcess upgraded({replaced.string(), "30"});
    lxtest::ChildProcess literal({named.string(), "30"});
    fs::copy_file("/bin/sleep", folder / "tool.new");
    fs::rename(folder / "tool.new", replaced);

    ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
    sampler.prime();
    window();
    ProcInfoList out;
    ASSERT_TRUE(sampler.collect(out));
    const ProcInfo* u = findPid(out, upgraded.pid());
    const ProcInfo* l = findPid(out, literal.pid());
    ASSERT_NE(u, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(u->path, replaced.string());
    EXPECT_EQ(l->path, named.string());
    upgraded.stop();
    literal.stop();
    fs::remove_all(folder);
}

// A Linux file name need not be UTF-8. The catalogue names the program by its
// bytes, so those must reach the lookup; only what is shown (the statistics
// line) replaces the byte, as it always did.
TEST(ProcessSampler, ProgramNamedInOtherBytesMatchesItsCatalogueEntry) {
    namespace fs = std::filesystem;
    char folderName[] = "/tmp/lxaw-bytes-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const std::string program = std::string(folderName) +
                                "/sl\xff"
                                "eep";
    fs::copy_file("/bin/sleep", program);
    lxtest::ChildProcess child({program, "30"});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let exec finish

    ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
    sampler.prime();
    window();
    ProcInfoList out;
    ASSERT_TRUE(sampler.collect(out));
    const ProcInfo* found = findPid(out, child.pid());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, program);

    lxtest::FakeCatalogue catalogue;
    catalogue.add(program, "odd");
    catalogue.add(std::string(folderName) +
                      "/sl\xef\xbf\xbd"
                      "eep",
                  "replaced");
    const Thresholds thresholds = Thresholds::fromText(
        R"(<ApplicationAware><Threshold AppID="odd,replaced"><CPU>50</CPU></Threshold></ApplicationAware>)");
    AppInfoList apps;
    const Attribution attributed =
        attributeProcess(*found, &catalogue, thresholds, 1, apps, host::HostServices::standard());
    EXPECT_EQ(attributed.appId, std::optional<std::string>("odd"));
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].path, program);
    const std::string line = statisticsLine(apps[0], SystemTotals{1, 1}, 1);
    EXPECT_EQ(line.substr(0, line.find('|', line.find('|') + 1)),
              "sl\xef\xbf\xbd"
              "eep|odd");

    child.stop();
    fs::remove_all(folderName);
}

TEST(ProcessSampler, CollectWithoutPrimeLeavesOutputAlone) {
    ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
    ProcInfoList out;
    out.append(std::make_unique<ProcInfo>());
    EXPECT_FALSE(sampler.collect(out));
    EXPECT_EQ(out.size(), 1u);
}

// What the system shows, staged by the test between the two snapshots.
class StagedProcesses final : public ProcessSource {
public:
    struct Process {
        platform::ProcessCounters counters;
        std::string path;
    };
    std::map<uint32_t, Process> table;

    platform::SystemError listProcessIds(std::vector<uint32_t>& pids) override {
        pids.clear();
        for (const auto& [pid, process] : table) pids.push_back(pid);
        return 0;
    }
    platform::SystemError readProcessCounters(uint32_t pid, platform::ProcessCounters& counters) override {
        const auto found = table.find(pid);
        if (found == table.end()) return ESRCH;
        counters = found->second.counters;
        return 0;
    }
    std::string processImagePath(uint32_t pid) override {
        const auto found = table.find(pid);
        return found == table.end() ? std::string() : found->second.path;
    }
};

// An identifier the system hands to a new process within one window must not
// join the ended process's first reading with the newcomer's second: the
// newcomer's whole processor time would count as used in the window.
TEST(ProcessSampler, RecycledIdentifierIsNotMeasuredAsOneProcess) {
    struct Case {
        const char* name;
        StagedProcesses::Process second;  // pid 100 at the end of the window
        bool measured;
    };
    const StagedProcesses::Process first{{1000, 50, 4096, 10}, "/usr/bin/old"};
    for (const Case& c : {
             Case{"same process", {{1000, 80, 8192, 30}, "/usr/bin/old"}, true},
             Case{"recycled, more time", {{2000, 900, 8192, 30}, "/usr/bin/new"}, false},
             Case{"recycled, same time", {{2000, 50, 4096, 10}, "/usr/bin/old"}, false},
             Case{"recycled, less time", {{2000, 5, 4096, 10}, "/usr/bin/new"}, false},
         }) {
        SCOPED_TRACE(c.name);
        StagedProcesses system;
        system.table = {{100, first}, {200, {{3000, 10, 1, 0}, "/usr/bin/steady"}}};
        ProcessSampler sampler(system, host::HostServices::standard());
        sampler.prime();
        system.table[100] = c.second;
        system.table[200].counters.cpuTime = 12;
        ProcInfoList out;
        ASSERT_TRUE(sampler.collect(out));

        const ProcInfo* steady = findPid(out, 200);
        ASSERT_NE(steady, nullptr);
        EXPECT_TRUE(steady->measured);
        EXPECT_EQ(steady->cpuDelta, 2u);
        const ProcInfo* reused = findPid(out, 100);
        EXPECT_EQ(reused != nullptr, c.measured);
        if (reused && c.measured) {
            EXPECT_EQ(reused->cpuDelta, 30u);
            EXPECT_EQ(reused->ioDelta, 20u);
            EXPECT_EQ(reused->path, "/usr/bin/old");
        }
    }
}

// Runs `body` in a child process and gives its exit code (-1 when it did
// not exit normally), so that a test can change what the whole process sees.
template <class Body>
int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

pid_t forkSleeper() {
    const pid_t pid = fork();
    if (pid == 0) {
        for (;;) pause();
    }
    return pid;
}

// The same with the real system: in a process namespace of its own the test
// can have an identifier handed to a newcomer within the window. The sampler
// holds the first process's files; the newcomer must not be read through
// them nor be taken for the process first read.
TEST(ProcessSampler, RecycledIdentifierOfRealProcessIsNotMeasured) {
    enum : int { kPassed, kNoNamespace, kNotReused, kMeasured, kSelfMissing };
    const int result = inChild([] {
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return int{kNoNamespace};
        return inChild([] {
            // The namespace's first process: mount its own /proc.
            if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                return int{kNoNamespace};
            const pid_t first = forkSleeper();
            ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
            sampler.prime();
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
            {
                std::ofstream last("/proc/sys/kernel/ns_last_pid");
                last << first - 1;
            }
            const pid_t newcomer = forkSleeper();
            ProcInfoList out;
            const bool collected = sampler.collect(out);
            kill(newcomer, SIGKILL);
            waitpid(newcomer, nullptr, 0);
            if (newcomer != first) return int{kNotReused};
            if (!collected || !findPid(out, getpid())) return int{kSelfMissing};
            return int{findPid(out, first) ? kMeasured : kPassed};
        });
    });
    if (result == kNoNamespace) GTEST_SKIP() << "no process and mount namespace may be made here";
    if (result == kNotReused) GTEST_SKIP() << "the identifier was not handed out again";
    EXPECT_NE(result, kMeasured) << "the newcomer was measured as the process first read";
    EXPECT_EQ(result, kPassed);
}

// With few descriptors to spare, processes that cannot be held are read by
// name at both snapshots: every one of them is still measured.
TEST(ProcessSampler, MeasuresEveryProcessWhenFewDescriptorsAreLeft) {
    constexpr int kSleepers = 120;
    const int missing = inChild([] {
        std::vector<pid_t> sleepers;
        for (int i = 0; i < kSleepers; ++i) sleepers.push_back(forkSleeper());
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_NOFILE, &limit);
        ProcessSampler sampler(ProcessSource::standard(), host::HostServices::standard());
        sampler.prime();
        ProcInfoList out;
        int notMeasured = kSleepers;
        if (sampler.collect(out)) {
            for (const pid_t pid : sleepers) {
                const ProcInfo* found = findPid(out, pid);
                notMeasured -= found && found->measured ? 1 : 0;
            }
        }
        for (const pid_t pid : sleepers) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return notMeasured;
    });
    EXPECT_EQ(missing, 0);
}

TEST(ProcInfo, UnreadableProcessIsNotMeasured) {
    ProcInfo info;
    // Above the kernel's largest identifier: never a process.
    EXPECT_FALSE(info.update(4194304 + 17, 0, ProcessSource::standard(), host::HostServices::standard()));
}

TEST(SystemSampler, BusyTimeFitsTheWindow) {
    SystemSampler sampler(host::HostServices::standard());
    SystemSample sample;
    SystemTotals totals;
    EXPECT_FALSE(sampler.collect(sample, totals));
    EXPECT_EQ(totals.cpuTotal, 0u);

    sampler.prime();
    window();
    ASSERT_TRUE(sampler.collect(sample, totals));
    EXPECT_GT(totals.cpuTotal, 0u);
    EXPECT_LE(sample.busyCpu, totals.cpuTotal);
    EXPECT_GT(totals.physTotal, 0u);
    EXPECT_LE(sample.usedMemory, totals.physTotal);
    EXPECT_FALSE(sampler.collect(sample, totals));  // one collect per prime
}

TEST(HostDescription, UnknownSystemThenProcessorCountAndGigabytes) {
    const std::string text = platform::utf16ToUtf8(hostDescription());
    EXPECT_EQ(text.rfind("Unknown_", 0), 0u) << text;
    const auto last = text.rfind('_');
    const auto count = text.rfind('_', last - 1);
    EXPECT_EQ(text.substr(count + 1, last - count - 1), std::to_string(std::thread::hardware_concurrency()));
    EXPECT_GT(std::stoll(text.substr(last + 1)), 0);
    EXPECT_EQ(&hostDescription(), &hostDescription());
}

TEST(StatisticsLine, FieldsInOrder) {
    AppInfo app;
    app.appId = "editor";
    app.path = "/opt/editor/bin/editor";
    app.cpu = 25;
    app.memory = 50;
    app.io = 5ULL << 20;
    const std::string host = platform::utf16ToUtf8(hostDescription());
    EXPECT_EQ(statisticsLine(app, SystemTotals{100, 100}, 1700000000123),
              "editor|editor|1700000000123|" + host + "|25|50|5");
    EXPECT_EQ(statisticsLine(app, SystemTotals{0, 0}, 1), "editor|editor|1|" + host + "|0|0|5");
}

// Sets TZ for the scope of one test.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (had_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string previous_;
    bool had_ = false;
};

TEST(DayStart, UtcDateReadAsLocalStandardMidnight) {
    const int64_t utcMidnight = 1700006400000LL;  // 2023-11-15T00:00:00Z
    const int64_t evening = utcMidnight + 23 * 3600000LL + 59 * 60000LL;
    {
        TimeZone zone("UTC0");
        EXPECT_EQ(platform::dayStartMillis(evening), utcMidnight);
        EXPECT_EQ(platform::dayStartMillis(utcMidnight), utcMidnight);
    }
    {
        TimeZone zone("EST5");  // five hours behind, no daylight saving
        EXPECT_EQ(platform::dayStartMillis(evening), utcMidnight + 5 * 3600000LL);
    }
    {
        // In summer a daylight-saving zone still uses its standard offset.
        TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        const int64_t july = 1720051200000LL;  // 2024-07-04T00:00:00Z
        EXPECT_EQ(platform::dayStartMillis(july + 3600000LL), july - 3600000LL);
    }
}

}  // namespace
}  // namespace lxappaware
