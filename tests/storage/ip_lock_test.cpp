// The inter-process lock: names, the lock file, threads and processes.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// Exercises the inter-process lock and the databases that rely on it, between threads, between
// forked processes, and against files or folders that another local user controls. A lock name
// maps to a file by dropping its first 7 characters, so "Global\VOK-LOCK-x" becomes "VOK-LOCK-x"
// in the lock folder. A forked child shares no memory with its parent, so its results come back as
// an exit code, a pipe byte or what it left on disk. Where a test changes the lock folder through
// the environment, it does so before it constructs the lock that should see the change.
class IpLockTest : public lxtest::StorageTest {
protected:
    // The name must hold at least 7 characters, otherwise substr throws.
    std::string lockFile(const std::u16string& name) const {
        return home->file("locks/") + platform::utf16ToUtf8(name.substr(7));  // after "Global\"
    }
};

// Waits for a child and tells whether it ended with status 0.
bool childSucceeded(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // WEXITSTATUS means something only after a normal exit, so a child ended by a signal counts as
    // failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `body` in a child process; nullopt when it is still running after
// 10 s (it is then killed: a wait on a lock that never ends), else its exit
// code (0 when body returns true).
std::optional<int> exitCodeOfChild(const std::function<bool()>& body) {
    // The child works on a copy of everything `body` captured. What it assigns there is lost to
    // the parent, and only the exit code comes back.
    const pid_t child = fork();
    // -1 cannot be mistaken for a real exit status, which lies in 0..255.
    if (child < 0) return -1;
    if (child == 0) {
        bool ok = false;
        // An exception must not leave this block, or the child would unwind into the test runner
        // and go on as a second copy of it.
        try {
            ok = body();
        } catch (...) {}
        // _exit skips static destructors, atexit handlers and the flush of inherited stdio
        // buffers, which belong to the parent and would otherwise run or print twice.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // 200 polls of 50 ms make the 10 s. With WNOHANG, waitpid returns 0 while the child still
    // runs, so the loop ends early when the child's pid comes back.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    // Collects the killed child so that no zombie stays behind.
    waitpid(child, nullptr, 0);
    return std::nullopt;
}

// Sets or clears $LXSUITE_LOCK_DIR for a scope.
class LockDirOverride {
public:
    // A null pointer clears the variable for the scope. The change covers the whole process, and
    // children forked within the scope inherit it.
    explicit LockDirOverride(const std::string* folder) {
        // Copied into a string at once, because the pointer from getenv may go stale when setenv
        // or unsetenv runs below.
        if (const char* previous = std::getenv("LXSUITE_LOCK_DIR")) previous_ = previous;
        if (folder)
            setenv("LXSUITE_LOCK_DIR", folder->c_str(), 1);
        else
            unsetenv("LXSUITE_LOCK_DIR");
    }
    ~LockDirOverride() {
        if (previous_)
            setenv("LXSUITE_LOCK_DIR", previous_->c_str(), 1);
        else
            unsetenv("LXSUITE_LOCK_DIR");
    }
    // A copy would restore the variable a second time, perhaps inside another override's scope.
    LockDirOverride(const LockDirOverride&) = delete;
    LockDirOverride& operator=(const LockDirOverride&) = delete;

private:
    // Empty when the variable was not set before, which the destructor restores by unsetting it,
    // not by setting an empty value.
    std::optional<std::string> previous_;
};

// A folder every user may write into, as /tmp: root's, mode 1777. The suite
// home is private, so it lives beside it.
class SharedFolder {
public:
    SharedFolder() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/lxlock-shared-XXXXXX";
        // On failure path_ stays empty. Tests check for that, and the destructor then removes
        // nothing.
        if (mkdtemp(pattern)) path_ = pattern;
        // mkdtemp makes the folder with mode 0700. chmod opens it regardless of the umask, and the
        // sticky bit lets others create files but not remove those of another user.
        if (!path_.empty()) chmod(path_.c_str(), 01777);
    }
    ~SharedFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Null when there is no such user. The result points to static storage that a later lookup may
// overwrite, so read the fields soon.
const passwd* nobodyUser() { return getpwnam("nobody"); }

// Another local user: a child that becomes "nobody", takes an exclusive
// flock on each of `files` it can open or create (mode 0644, so that anyone
// could open it), reports how many it holds, and keeps them until killed.
class OtherUserHoldingLocks {
public:
    // Returns after the child has reported, so the locks counted by held() are already taken when
    // the next statement of the test runs.
    explicit OtherUserHoldingLocks(const std::vector<std::string>& files) {
        const passwd* nobody = nobodyUser();
        int ready[2];
        if (!nobody || pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group.
            if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
            char held = 0;
            for (const std::string& file : files) {
                // Reading rights are enough for flock. A file of ours with mode 0600 fails here
                // with EACCES, not ENOENT, so it is neither created nor counted.
                int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0 && errno == ENOENT) {
                    fd = open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
                    // The umask may have narrowed the mode given to open, so it is set again
                    // explicitly.
                    if (fd >= 0) fchmod(fd, 0644);
                }
                // The descriptor stays open on purpose: the flock lasts as long as the open file
                // does.
                if (fd >= 0 && flock(fd, LOCK_EX) == 0) ++held;
            }
            if (write(ready[1], &held, 1) != 1) _exit(4);
            // pause returns after a handled signal, hence the loop.
            for (;;) pause();
        }
        // Without this the parent would hold a write end itself, and the read below would block
        // for good if the child exited before reporting. Now it sees end of file and held_ stays
        // -1.
        close(ready[1]);
        char held = 0;
        if (pid_ > 0 && read(ready[0], &held, 1) == 1) held_ = held;
        close(ready[0]);
    }
    ~OtherUserHoldingLocks() {
        // This guard matters: kill with pid -1 would signal every process the caller has
        // permission to signal.
        if (pid_ <= 0) return;
        // The kernel closes the dead child's descriptors, which releases its locks.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    OtherUserHoldingLocks(const OtherUserHoldingLocks&) = delete;
    OtherUserHoldingLocks& operator=(const OtherUserHoldingLocks&) = delete;
    int held() const { return held_; }  // -1 when the child did not start

private:
    pid_t pid_ = -1;
    int held_ = -1;
};

// Builds the exact text expected in the log, with the space before the newline. `error` is an
// errno value such as ELOOP.
std::string createMutexLine(const std::u16string& name, int error) {
    return "CreateMutex name[ " + platform::utf16ToUtf8(name) + " ] mutex[ 0 ], error[ " + std::to_string(error) +
           " ] \n";
}

// Acting as another local user: only root can become "nobody" or give it a
// file.
class OtherUserLockTest : public IpLockTest {
protected:
    void SetUp() override {
        // The base runs first, so the fixture is fully set up even when the test is then skipped.
        IpLockTest::SetUp();
        if (geteuid() != 0 || !nobodyUser()) GTEST_SKIP() << "needs root and the user nobody";
    }
};

TEST_F(IpLockTest, LockNamesFoldAsciiCaseOnly) {
    const std::u16string name = makeDatabaseLockName(u"/Home/User/APPAWARE.dat");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(name.rfind(u"Global\\VOK-LOCK-", 0), 0u);
    EXPECT_GT(name.size(), std::u16string(u"Global\\VOK-LOCK-").size());
    EXPECT_EQ(name, makeDatabaseLockName(u"/home/user/appaware.dat"));
    // The two letters are an upper and lower case pair outside ASCII, so their paths must keep
    // different locks.
    EXPECT_NE(makeDatabaseLockName(u"/\u00C4.dat"), makeDatabaseLockName(u"/\u00E4.dat"));
    EXPECT_NE(makeDatabaseLockName(u"/a.dat"), makeDatabaseLockName(u"/b.dat"));
    EXPECT_NE(home->logText().find("INFO storage/storage:"), std::string::npos);
    EXPECT_NE(home->logText().find("makeDatabaseLockName pathFile[ /home/user/appaware.dat ] \n"), std::string::npos);
}

TEST_F(IpLockTest, TheLockFileIsOwnerOnlyAndNeverALink) {
    // Whoever can open a lock file can hold it: no umask widens it, and one
    // an older build left readable by all is narrowed.
    const mode_t previous = umask(0);
    {
        LX::IPCriticalSection section(u"Global\\VOK-LOCK-plain");
        EXPECT_TRUE(section.crossProcess());
    }
    // The umask belongs to the whole process, so it is put back before further files are made.
    umask(previous);
    EXPECT_EQ(lxtest::fileMode(home->file("locks/VOK-LOCK-plain")), 0600);
    home->writeFile("locks/VOK-LOCK-older", "");
    chmod(home->file("locks/VOK-LOCK-older").c_str(), 0644);
    {
        LX::IPCriticalSection section(u"Global\\VOK-LOCK-older");
        EXPECT_TRUE(section.crossProcess());
    }
    EXPECT_EQ(lxtest::fileMode(home->file("locks/VOK-LOCK-older")), 0600);

    home->writeFile("victim", "keep me");
    fs::create_symlink(home->file("victim"), home->file("locks/VOK-LOCK-link"));
    // Drops earlier lines, so the error found below must come from the linked lock.
    home->clearLog();
    LX::IPCriticalSection linked(u"Global\\VOK-LOCK-link");
    EXPECT_FALSE(linked.crossProcess());
    const std::string log = home->logText();
    EXPECT_NE(log.find("ERROR include/lxbase/utils/safe_lock_ipc:"), std::string::npos) << log;
    EXPECT_NE(log.find(createMutexLine(u"Global\\VOK-LOCK-link", ELOOP)), std::string::npos) << log;
    // Still usable, and still one thread at a time inside this process.
    linked.lock();
    linked.unlock();
    // Shows that the link's target was not altered on the way to the refusal.
    EXPECT_EQ(home->readFile("victim"), "keep me");
}

// A plain open of a FIFO waits for its other end. The lock is therefore made in a child, which can
// be killed after 100 polls of 50 ms, about 5 s, instead of hanging the whole run.
TEST_F(IpLockTest, AFifoPlantedAsTheLockFileDoesNotStallTheOpen) {
    ASSERT_EQ(mkfifo(home->file("locks/VOK-LOCK-fifo").c_str(), 0644), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LX::IPCriticalSection section(u"Global\\VOK-LOCK-fifo");
        section.lock();
        section.unlock();
        // Status 0 means the lock fell back to this process alone, 2 that it claimed to work
        // across processes.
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
    // A second object with the same name, to show that the name decides who waits and not the
    // object.
    LX::IPCriticalSection sameName(u"Global\\VOK-LOCK-threads");
    section.lock();
    section.lock();
    // Two locks and one unlock leave the holder one level deep, so the other thread must still
    // wait.
    section.unlock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        LX::IPCriticalSectionGuard guard(sameName);
        entered = true;
    });
    // Gives the other thread time to reach the lock. If it is slow to start, the check below still
    // passes, so timing cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(entered);
    std::thread([&] { section.unlock(); }).join();  // not the holder: nothing happens
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    // The holder's second unlock brings the depth to zero and lets the other thread in.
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
                // Threads 0 to 2 open their own database object, threads 3 to 5 share one, so both
                // kinds of contention happen at once.
                std::unique_ptr<AppAwareDB> own = t < 3 ? AppAwareDB::create("tester") : nullptr;
                AppAwareDB& db = own ? *own : *shared;
                for (int i = 0; i < kRounds; ++i) {
                    db.addUsageTime("shared-app", 86400000);
                    // The start time stays 5 while the end time grows with i, so each thread keeps
                    // updating one row, which ends at 49.
                    db.saveProcRuns({{0, "run-" + std::to_string(t), 5, i, false}});
                }
            } catch (...) {
                ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    // Each call adds one, so 6 threads with 50 rounds give 300. A lost read-modify-write would
    // leave less.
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
        // Writes before the fork, so the parent's database is in use when the children inherit its
        // descriptors.
        parent->insertSystemScore({0, 1, 1, 0});
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                int code = 0;
                try {
                    // Opened after the fork, so each child works through its own object and not
                    // the inherited one.
                    auto db = AppAwareDB::create("tester");
                    int64_t seen = 0;
                    for (int i = 0; i < kRounds; ++i) {
                        std::vector<AppDiagnosticModel> rows;
                        // Times are i * 10 + r: round 0 writes 0..4 and round 1 writes 10..14, so
                        // no two rows of a child share a time.
                        for (int r = 0; r < kRowsPerRound; ++r)
                            rows.push_back({0, "proc-" + std::to_string(p), i * 10 + r, 1, 1, 1, 0});
                        db->insertAppRecords(rows);
                        db->addUsageTime("shared-app", 0);
                        db->saveProcRuns({{0, "proc-" + std::to_string(p), 7, i, false}});
                        const int64_t total = db->totalUsageTime("shared-app");
                        // Other processes add to the same total, so it may rise by more than one,
                        // but this child's own addition must be visible.
                        if (total < seen + 1) code = 2;
                        seen = total;
                        // Rows under this child's own id come from it alone, so the count is
                        // exact: 5 after the first round, 200 after the last.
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
        // Reads while the children write, so the parent competes for the lock too.
        for (int i = 0; i < kRounds; ++i) parent->systemScoresSince(0);
        // EXPECT goes on after a failure, so the remaining children are still waited for.
        for (pid_t pid : children) EXPECT_TRUE(childSucceeded(pid));
    }
    lxtest::RawDatabase raw(databasePath(), keyFor());
    // 4 processes with 40 rounds of 5 rows give 800 rows, and the shared total below must be 160.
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
        // Sent after lock() has returned, so the byte tells the parent that the lock is held.
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        for (;;) pause();
    }
    // With its own write end closed, the parent reads end of file if the holder dies early, and
    // does not hang.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);

    // A separate open of the same file has its own flock, so it conflicts with the holder's and
    // shows the kernel's view without going through the lock class.
    const int probe = open(lockFile(name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);

    kill(holder, SIGKILL);
    // Waiting for the end first makes sure the dead holder's descriptors are closed before the
    // probe tries again.
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    // Released before the insert below, which would otherwise wait on this test's own probe.
    flock(probe, LOCK_UN);
    close(probe);

    db->insertSystemScore({0, 2, 2, 0});
    EXPECT_EQ(db->systemScoresSince(0).size(), 2u);
}

TEST_F(IpLockTest, TheDefaultLockFolderIsPrivateToTheUser) {
    // How an earlier run or the user left the suite home's lock folder.
    const struct {
        const char* what;
        int mode;  // -1: missing
    } cases[] = {{"missing", -1}, {"readable by all", 0755}, {"writable by all", 01777}, {"private", 0700}};
    LockDirOverride noOverride(nullptr);
    const std::string folder = home->file("Locks");
    const std::u16string name = makeDatabaseLockName(platform::utf8ToUtf16(databasePath()));
    const std::string file = folder + "/" + platform::utf16ToUtf8(name.substr(7));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the folder, so nothing from the case before can satisfy the
        // checks.
        fs::remove_all(folder);
        if (c.mode >= 0) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            // The mode goes through chmod, because mkdir would let the umask remove bits from it.
            ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        }
        // With no umask, the private modes checked below must come from the code under test.
        const mode_t previous = umask(0);
        {
            auto db = AppAwareDB::create("tester");
            db->insertSystemScore({0, 1, 1, 0});
            EXPECT_EQ(db->systemScoresSince(0).size(), 1u);
        }
        umask(previous);
        // lstat does not follow links, so a link in place of the folder or the file would fail the
        // type checks.
        struct stat st {};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // The next case expects exactly one score again, so the history starts over.
        fs::remove(databasePath());
    }
    EXPECT_EQ(home->logText().find("CreateMutex"), std::string::npos) << home->logText();
}

TEST_F(OtherUserLockTest, ALockFolderOthersControlIsNotUsed) {
    const uid_t nobody = nobodyUser()->pw_uid;
    const std::string privateFolder = home->file("Locks");
    const std::string elsewhere = home->file("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const struct {
        const char* what;
        bool isOverride;  // else the suite home's own lock folder
        std::function<void(const std::string&)> make;
        int error;  // 0: used
    } cases[] = {
        {"a symbolic link to a folder", false,
         [&](const std::string& f) { fs::create_directory_symlink(elsewhere, f); }, ENOTDIR},
        {"a regular file", false, [&](const std::string& f) { home->writeFile(fs::path(f).filename(), ""); }, ENOTDIR},
        {"another user's folder", false,
         [&](const std::string& f) {
             mkdir(f.c_str(), 0700);
             // A group of -1 leaves the group unchanged; only the owner changes.
             chown(f.c_str(), nobody, static_cast<gid_t>(-1));
         },
         EPERM},
        {"another user's shared folder", true,
         [&](const std::string& f) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 01777);
             chown(f.c_str(), nobody, static_cast<gid_t>(-1));
         },
         EPERM},
        {"a folder anyone may empty", true,
         [&](const std::string& f) {
             mkdir(f.c_str(), 0700);
             // Without the sticky bit, anyone could delete or replace the lock file, and two
             // processes might then lock different files under one name.
             chmod(f.c_str(), 0777);
         },
         EPERM},
        {"a folder the group may empty", true,
         [&](const std::string& f) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0770);
         },
         EPERM},
        {"a shared sticky folder, as /tmp", true,
         [&](const std::string& f) {
             mkdir(f.c_str(), 0700);
             // The sticky bit is what separates this accepted case from the refused 0777 one.
             chmod(f.c_str(), 01777);
         },
         0},
        {"a missing folder", true, [](const std::string&) {}, 0},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only override cases advance the round. The cases in the home folder share round 0 and
        // one lock name, and the log is cleared between them.
        const std::string folder = c.isOverride ? home->file("override-" + std::to_string(++round)) : privateFolder;
        // The case before may have left a link, a file or a folder here. remove_all deletes a link
        // itself and leaves its target alone.
        fs::remove_all(privateFolder);
        c.make(folder);
        LockDirOverride override(c.isOverride ? &folder : nullptr);
        const std::u16string name = u"Global\\VOK-LOCK-folder-" + platform::utf8ToUtf16(std::to_string(round));
        home->clearLog();
        LX::IPCriticalSection section(name);
        EXPECT_EQ(section.crossProcess(), c.error == 0);
        if (c.error != 0) {
            EXPECT_NE(home->logText().find("ERROR include/lxbase/utils/safe_lock_ipc:"), std::string::npos);
            EXPECT_NE(home->logText().find(createMutexLine(name, c.error)), std::string::npos) << home->logText();
        } else {
            EXPECT_EQ(lxtest::fileMode(folder + "/" + platform::utf16ToUtf8(name.substr(7))), 0600);
        }
        // A refused folder must still leave a lock that can be taken and released.
        section.lock();
        section.unlock();
    }
    // Nothing was created through the symbolic link in the first case.
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(OtherUserLockTest, ALockFilePlantedByAnotherUserIsRefusedNotWaitedOn) {
    SharedFolder shared;
    ASSERT_FALSE(shared.path().empty());
    LockDirOverride override(&shared.path());
    const std::u16string name = u"Global\\VOK-LOCK-planted";
    OtherUserHoldingLocks other({shared.path() + "/VOK-LOCK-planted"});
    // Without a lock really held by the other user, the test below would prove nothing.
    ASSERT_EQ(other.held(), 1);

    // Run in a child so that waiting on the foreign lock shows up as a missing exit code and not
    // as a hung test.
    const std::optional<int> code = exitCodeOfChild([&] {
        LX::IPCriticalSection section(name);
        section.lock();
        section.unlock();
        return !section.crossProcess();
    });
    ASSERT_TRUE(code.has_value()) << "the lock waited on another user's file";
    EXPECT_EQ(*code, 0);
    const std::string log = home->logText();
    EXPECT_NE(log.find("ERROR include/lxbase/utils/safe_lock_ipc:"), std::string::npos) << log;
    EXPECT_NE(log.find(createMutexLine(name, EACCES)), std::string::npos) << log;
}

TEST_F(OtherUserLockTest, AnotherUserCannotStopTheHistoryBeingRecorded) {
    SharedFolder shared;
    ASSERT_FALSE(shared.path().empty());
    LockDirOverride override(&shared.path());
    // Derives the path from the database's own lock name, so the other user aims at the very files
    // the databases will use.
    auto lockPath = [&](const std::string& account) {
        const std::u16string name = makeDatabaseLockName(platform::utf8ToUtf16(databasePath(account)));
        return shared.path() + "/" + platform::utf16ToUtf8(name.substr(7));
    };
    // "tester" has recorded before, so its lock file exists; "second" has
    // not, and the other user plants one under its name.
    AppAwareDB::create("tester")->insertSystemScore({0, 1, 1, 0});
    OtherUserHoldingLocks other({lockPath("tester"), lockPath("second")});
    EXPECT_EQ(other.held(), 1) << "the other user could not open ours but could plant one";

    const std::optional<int> code = exitCodeOfChild([] {
        auto tester = AppAwareDB::create("tester");
        auto second = AppAwareDB::create("second");
        // Three rounds bring "tester" from 1 score to 4, "second" from none to 3, and the usage
        // total to 3.
        for (int i = 2; i <= 4; ++i) {
            tester->insertSystemScore({0, i, 1, 0});
            second->insertSystemScore({0, i, 1, 0});
            tester->addUsageTime("app", 0);
        }
        return tester->systemScoresSince(0).size() == 4 && second->systemScoresSince(0).size() == 3 &&
               tester->totalUsageTime("app") == 3;
    });
    ASSERT_TRUE(code.has_value()) << "recording waited on another user's lock";
    EXPECT_EQ(*code, 0);
    // Reads the file directly from the parent, which shows that the child's rows were really
    // stored.
    EXPECT_EQ(lxtest::RawDatabase(databasePath(), keyFor()).integer("SELECT count(*) FROM system_score"), 4);
}

}  // namespace
