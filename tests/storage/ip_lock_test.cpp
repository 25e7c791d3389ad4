// The inter-process lock: names, the lock file, threads and processes.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <gtest/gtest.h>
#include "platform/text.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/database_lock_name.h"
#include "storage/ip_critical_section.h"
#include "storage/ip_critical_section_guard.h"

using namespace lxappaware;
namespace fs = std::filesystem;

namespace {

class IpLockTest : public lxtest::StorageTest {
protected:
    std::string lockFile(const std::u16string& name) const {
        return home->file("locks/") + platform::utf16ToUtf8(name.substr(7));  // after "Global\"
    }
};

// Waits for a child and tells whether it ended with status 0.
bool childSucceeded(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IpLockTest, LockNamesFoldAsciiCaseOnly) {
    const std::u16string name = makeDatabaseLockName(u"/Home/User/APPAWARE.dat");
    EXPECT_EQ(name.rfind(u"Global\\VOK-LOCK-", 0), 0u);
    EXPECT_GT(name.size(), std::u16string(u"Global\\VOK-LOCK-").size());
    EXPECT_EQ(name, makeDatabaseLockName(u"/home/user/appaware.dat"));
    EXPECT_NE(makeDatabaseLockName(u"/\u00C4.dat"), makeDatabaseLockName(u"/\u00E4.dat"));
    EXPECT_NE(makeDatabaseLockName(u"/a.dat"), makeDatabaseLockName(u"/b.dat"));
    EXPECT_NE(home->logText().find("INFO storage/storage:"), std::string::npos);
    EXPECT_NE(home->logText().find("makeDatabaseLockName pathFile[ /home/user/appaware.dat ] \n"),
              std::string::npos);
}

TEST_F(IpLockTest, TheLockFileIsReadOnlyForOthersAndNeverALink) {
    const mode_t previous = umask(0077);
    {
        LX::IPCriticalSection section(u"Global\\VOK-LOCK-plain");
        EXPECT_TRUE(section.crossProcess());
    }
    umask(previous);
    EXPECT_EQ(lxtest::fileMode(home->file("locks/VOK-LOCK-plain")), 0644);

    home->writeFile("victim", "keep me");
    fs::create_symlink(home->file("victim"), home->file("locks/VOK-LOCK-link"));
    home->clearLog();
    LX::IPCriticalSection linked(u"Global\\VOK-LOCK-link");
    EXPECT_FALSE(linked.crossProcess());
    const std::string log = home->logText();
    EXPECT_NE(log.find("ERROR include/lxbase/utils/safe_lock_ipc:"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateMutex name[ Global\\VOK-LOCK-link ] mutex[ 0 ], error[ " + std::to_string(ELOOP) +
                       " ] \n"),
              std::string::npos)
        << log;
    // Still usable, and still one thread at a time inside this process.
    linked.lock();
    linked.unlock();
    EXPECT_EQ(home->readFile("victim"), "keep me");
}

TEST_F(IpLockTest, AFifoPlantedAsTheLockFileDoesNotStallTheOpen) {
    ASSERT_EQ(mkfifo(home->file("locks/VOK-LOCK-fifo").c_str(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LX::IPCriticalSection section(u"Global\\VOK-LOCK-fifo");
        section.lock();
        section.unlock();
        _exit(section.crossProcess() ? 2 : 0);
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "opening the lock stalled on a FIFO";
    }
    // Not a lock file: the object falls back to serialising threads only.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(IpLockTest, TheHolderMayRelockAndOtherThreadsWait) {
    LX::IPCriticalSection section(u"Global\\VOK-LOCK-threads");
    LX::IPCriticalSection sameName(u"Global\\VOK-LOCK-threads");
    section.lock();
    section.lock();
    section.unlock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        LX::IPCriticalSectionGuard guard(sameName);
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(entered);
    std::thread([&] { section.unlock(); }).join();  // not the holder: nothing happens
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    section.unlock();
    other.join();
    EXPECT_TRUE(entered);
}

TEST_F(IpLockTest, ThreadsWithOwnAndSharedObjectsLoseNoWrite) {
    constexpr int kRounds = 50;
    auto shared = AppAwareDB::create("tester");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            try {
                std::unique_ptr<AppAwareDB> own = t < 3 ? AppAwareDB::create("tester") : nullptr;
                AppAwareDB& db = own ? *own : *shared;
                for (int i = 0; i < kRounds; ++i) {
                    db.addUsageTime("shared-app", 86400000);
                    db.saveProcRuns({{0, "run-" + std::to_string(t), 5, i, false}});
                }
            } catch (...) {
                ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(shared->totalUsageTime("shared-app"), 6 * kRounds);
    lxtest::RawDatabase raw(databasePath(), keyFor());
    EXPECT_EQ(raw.integer("SELECT count(*) FROM app_usage_time"), 1);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM proc_run"), 6);
    EXPECT_EQ(raw.integer("SELECT min(end_time) FROM proc_run"), kRounds - 1);
}

TEST_F(IpLockTest, ProcessesWritingAtOnceLoseNothingAndNeverSeeBusy) {
    constexpr int kProcesses = 4;
    constexpr int kRounds = 40;
    constexpr int kRowsPerRound = 5;
    {
        // The parent has the lock open too: children must not share its file.
        auto parent = AppAwareDB::create("tester");
        parent->insertSystemScore({0, 1, 1, 0});
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int code = 0;
                try {
                    auto db = AppAwareDB::create("tester");
                    int64_t seen = 0;
                    for (int i = 0; i < kRounds; ++i) {
                        std::vector<AppDiagnosticModel> rows;
                        for (int r = 0; r < kRowsPerRound; ++r)
                            rows.push_back({0, "proc-" + std::to_string(p), i * 10 + r, 1, 1, 1, 0});
                        db->insertAppRecords(rows);
                        db->addUsageTime("shared-app", 0);
                        db->saveProcRuns({{0, "proc-" + std::to_string(p), 7, i, false}});
                        const int64_t total = db->totalUsageTime("shared-app");
                        if (total < seen + 1) code = 2;
                        seen = total;
                        if (db->appRecordsIn("proc-" + std::to_string(p), 0, 1000000).size() !=
                            static_cast<size_t>((i + 1) * kRowsPerRound))
                            code = 3;
                    }
                } catch (...) {
                    code = 1;
                }
                _exit(code);
            }
            children.push_back(pid);
        }
        for (int i = 0; i < kRounds; ++i) parent->systemScoresSince(0);
        for (pid_t pid : children) EXPECT_TRUE(childSucceeded(pid));
    }
    lxtest::RawDatabase raw(databasePath(), keyFor());
    EXPECT_EQ(raw.integer("SELECT count(*) FROM app_record"), kProcesses * kRounds * kRowsPerRound);
    EXPECT_EQ(raw.integer("SELECT duration FROM app_usage_time WHERE app_id = 'shared-app'"), kProcesses * kRounds);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM app_usage_time"), 1);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM proc_run"), kProcesses);
    EXPECT_EQ(raw.integer("SELECT min(end_time) FROM proc_run"), kRounds - 1);
}

TEST_F(IpLockTest, AKilledHolderDoesNotStallTheOthers) {
    auto db = AppAwareDB::create("tester");
    db->insertSystemScore({0, 1, 1, 0});
    const std::u16string name = makeDatabaseLockName(platform::utf8ToUtf16(databasePath()));

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        LX::IPCriticalSection section(name);
        section.lock();
        const char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    const int probe = open(lockFile(name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    flock(probe, LOCK_UN);
    close(probe);

    db->insertSystemScore({0, 2, 2, 0});
    EXPECT_EQ(db->systemScoresSince(0).size(), 2u);
}

}  // namespace
