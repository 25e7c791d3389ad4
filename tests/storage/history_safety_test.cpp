// What a failure of the open does to an existing history: passing trouble
// keeps every row and retries, proof of an unusable file sets the files aside,
// and a file that another connection has open is never touched.
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include "platform/text.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/database_key.h"
#include "storage/encrypted_app_aware_db.h"

using lxappaware::AppAwareDB;
using lxappaware::EncryptedAppAwareDB;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 5;
const std::string kForeignKey = "a key of another seed";

// A child process that does something to the file and keeps it so until the
// object dies.
class Holder {
public:
    // The constructor returns only after the child has reported, so the hold is in place, or known
    // to have failed, before the test goes on. The hold must be taken in the child: fcntl locks
    // are not inherited through fork and do not stop the process that owns them.
    explicit Holder(std::function<bool()> hold) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            // Runs in the child, so what it opens or locks stays there; only one letter travels
            // back.
            const char verdict = hold() ? 'y' : 'n';
            (void)!::write(ready[1], &verdict, 1);
            // Returns 0 once the parent closes its end, or dies. That works because the child
            // closed its own copy of the writing end above; with it open, the read would wait
            // forever.
            char byte;
            (void)!::read(release[0], &byte, 1);  // until the parent lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        // Stays 'n' if the child ends without a word or fork failed: the parent has closed its
        // writing end, so the read meets the end of the pipe.
        char verdict = 'n';
        (void)!::read(ready[0], &verdict, 1);
        ::close(ready[0]);
        holding_ = verdict == 'y';
    }
    ~Holder() {
        // The pipe is closed before the wait, as the child ends only after that; the other order
        // would hang. After the wait the child's locks are gone.
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

// Uses up every descriptor the process may open.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        // Only the soft limit goes down, to keep the loop short. The hard limit stays, so the
        // destructor may raise the soft one again.
        low.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fds_.push_back(fd);
    }
    ~DescriptorsExhausted() {
        for (const int fd : fds_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> fds_;
};

// Finds the asides of the main file and of its "-wal" and "-shm" companions. Directory order is
// unspecified, hence the sort.
std::vector<std::string> asidesOf(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename().string().find(".discard-") != std::string::npos)
            names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The prefix leaves out companions, whose names have "-wal" or "-shm" before ".discard-". Returns
// an empty string when there is none.
std::string mainAside(const std::string& path) {
    for (const std::string& name : asidesOf(path))
        if (name.rfind(path + ".discard-", 0) == 0) return name;
    return "";
}

// The times run from 1000 to 1004, so systemScoresSince(0) finds all the rows. The object is gone
// on return, and with it this connection to the file.
void fillHistory(const std::string& path, const std::string& key) {
    EncryptedAppAwareDB db(lxappaware::platform::utf8ToUtf16(path), key);
    for (int i = 0; i < kRows; ++i) db.insertSystemScore({0, 1000 + i, 80, 0});
}

// Counts through a raw connection, because opening the storage could itself set the file aside.
int64_t rowsIn(const std::string& path, const std::string& key) {
    lxtest::RawDatabase raw(path, key);
    return raw.integer("SELECT count(*) FROM system_score");
}

class HistorySafetyTest : public lxtest::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        fs::create_directories(home->file("Documents/tester/appaware"));
    }
    bool logHas(const std::string& text) const { return home->logText().find(text) != std::string::npos; }
};

// What was done to the file before the next operation, and what must follow.
struct FailureCase {
    const char* name;
    bool writtenWithForeignKey;
    // Makes the trouble; it lasts as long as the returned object.
    std::function<std::shared_ptr<void>(const std::string& path)> interfere;
    // In the cases below this and setAside are opposites: either the operation throws and the file
    // stays, or it succeeds on a new, empty history and the old file is moved.
    bool operationThrows;
    bool setAside;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::shared_ptr<void> nothing(const std::string&) { return nullptr; }

const FailureCase kCases[] = {
    {"ForeignLockOnTheSharedRange", false,
     [](const std::string& path) -> std::shared_ptr<void> {
         auto holder = std::make_shared<Holder>([path] {
             const int fd = ::open(path.c_str(), O_RDWR);
             struct flock lock {};
             // A write lock conflicts with the shared lock that a SQLite reader needs, so even a
             // read fails while the child lives.
             lock.l_type = F_WRLCK;
             lock.l_whence = SEEK_SET;
             lock.l_start = 0x40000000 + 2;  // SQLite's shared byte range
             lock.l_len = 510;
             // The descriptor is left open on purpose: closing it would drop the process's lock on
             // the file. F_SETLK does not wait, so a lock that cannot be had is reported as not
             // holding.
             return fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
         });
         EXPECT_TRUE(holder->holding());
         return holder;
     },
     true, false},
    {"DescriptorLimitReached", false,
     [](const std::string&) -> std::shared_ptr<void> { return std::make_shared<DescriptorsExhausted>(); }, true, false},
    {"DamagedFirstPage", false,
     [](const std::string& path) -> std::shared_ptr<void> {
         // Opening for both reading and writing keeps the contents. Sixteen bytes inside the first
         // page are replaced, so the page fails to read even with the right key, and the file
         // keeps its size.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(200);
         for (int i = 0; i < 16; ++i) file.put(static_cast<char>(0xA5 ^ i));
         return nullptr;
     },
     false, true},
    {"WrongKey", true, nothing, false, true},
    {"AnotherVersion", false,
     [](const std::string& path) -> std::shared_ptr<void> {
         // The key is right and the pages are readable; only the version number is off. The
         // temporary connection closes at the end of the statement, so nothing holds the file
         // afterwards.
         lxtest::RawDatabase(path, *lxappaware::makeDatabaseKey("tester")).exec("PRAGMA user_version = 3");
         return nullptr;
     },
     false, true},
    {"WrongKeyWhileAnotherProcessHasTheFileOpen", true,
     [](const std::string& path) -> std::shared_ptr<void> {
         auto holder = std::make_shared<Holder>([path] {
             // Kept for the child's life: a WAL reader holds the "-shm" lock.
             auto* raw = new lxtest::RawDatabase(path, kForeignKey);
             // The count proves that the child really has the file open and readable, not merely a
             // handle to it.
             return raw->integer("SELECT count(*) FROM system_score") == kRows;
         });
         EXPECT_TRUE(holder->holding());
         return holder;
     },
     true, false},
    {"WrongKeyWhileThisProcessHasTheFileOpen", true,
     [](const std::string& path) -> std::shared_ptr<void> {
         // A case of its own, because fcntl locks never conflict within one process and so cannot
         // reveal this holder.
         auto db = std::make_shared<EncryptedAppAwareDB>(lxappaware::platform::utf8ToUtf16(path), kForeignKey);
         EXPECT_EQ(db->systemScoresSince(0).size(), static_cast<size_t>(kRows));
         return db;
     },
     true, false},
};

class FailureClassTest : public HistorySafetyTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureClassTest, DiscardsOnlyOnProofAndKeepsWhatItDiscards) {
    const FailureCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // UBSan checks the type of the caught exception by probing memory through
    // a pipe; without a descriptor for it, it reports a false "invalid vptr".
    if (std::string(c.name) == "DescriptorLimitReached") GTEST_SKIP() << "the sanitizer needs descriptors itself";
#endif
    const std::string path = databasePath();
    const std::string ownKey = keyFor();
    const std::string writtenKey = c.writtenWithForeignKey ? kForeignKey : ownKey;
    fillHistory(path, writtenKey);
    const std::string before = lxtest::fileBytes(path);
    // Drops whatever filling the history logged, so the checks below see only the failed open.
    home->clearLog();

    // Creating the object does not open the file yet; the first operation does, after the trouble
    // has been made.
    auto db = AppAwareDB::create("tester");
    {
        // The trouble ends with this block, before the log is read and the rows are counted, which
        // need descriptors and locks themselves.
        auto trouble = c.interfere(path);
        if (c.operationThrows) {
            EXPECT_THROW(db->systemScoresSince(0), std::system_error);
            EXPECT_FALSE(db->isOpen());
        } else {
            EXPECT_TRUE(db->systemScoresSince(0).empty());
        }
    }
    const std::string log = home->logText();
    // A file of another version is read without error and refused for its number, so the log must
    // not have the exception line in that case.
    const bool readFailed = std::string(c.name) != "AnotherVersion";
    EXPECT_EQ(log.find("open storage[ " + path + " ], exception[") != std::string::npos, readFailed) << log;

    if (!c.setAside) {
        EXPECT_TRUE(asidesOf(path).empty());
        EXPECT_EQ(rowsIn(path, writtenKey), kRows) << log;
        // Left out for the foreign key: with the holder gone, another try would be the plain
        // WrongKey case and set the file aside.
        if (!c.writtenWithForeignKey) {
            // The trouble is gone: the same object opens and finds every row.
            EXPECT_EQ(db->systemScoresSince(0).size(), static_cast<size_t>(kRows));
            EXPECT_TRUE(db->isOpen());
        }
        return;
    }
    // Proven unusable: a new, empty history, and the old file kept as it was.
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(rowsIn(path, ownKey), 0);
    const std::string aside = mainAside(path);
    ASSERT_FALSE(aside.empty()) << log;
    EXPECT_NE(log.find("storage[ " + path + " ] set aside as[ " + aside + " ] \n"), std::string::npos) << log;
    if (readFailed) {
        // Sizes, not bytes, because the copy was taken before the damage, which changes bytes in
        // place.
        EXPECT_EQ(lxtest::fileBytes(aside).size(), before.size());
    }
    // The damaged file cannot be counted; the others still open with the key they were written
    // with.
    if (std::string(c.name) != "DamagedFirstPage") {
        EXPECT_EQ(rowsIn(aside, writtenKey), kRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, FailureClassTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistorySafetyTest, AFileInUseElsewhereLogsBothFailuresAndStaysWhereItIs) {
    const std::string path = databasePath();
    fillHistory(path, kForeignKey);
    EncryptedAppAwareDB holder(lxappaware::platform::utf8ToUtf16(path), kForeignKey);
    ASSERT_EQ(holder.systemScoresSince(0).size(), static_cast<size_t>(kRows));
    home->clearLog();

    auto db = AppAwareDB::create("tester");
    EXPECT_THROW(db->insertSystemScore({0, 1, 2, 0}), std::system_error);
    EXPECT_TRUE(logHas("delete file[ " + path + " ], error[ 16 ] \n")) << home->logText();
    // Only the start of the new name is checked, since its ending is not known to the test.
    EXPECT_TRUE(logHas("rename file[ " + path + ".discard-"));
    // The holder still writes into the named file.
    holder.insertSystemScore({0, 99, 1, 0});
    // Counted by name through another connection: had the file been renamed, the holder's new row
    // would have gone to the moved file.
    EXPECT_EQ(rowsIn(path, kForeignKey), kRows + 1);
}

TEST_F(HistorySafetyTest, AReadOnlyHistoryIsKeptForAUserWhoCannotWriteIt) {
    const passwd* nobody = ::getpwnam("nobody");
    // Root passes over permission bits, so the test needs a plain user, and only root can become
    // one.
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody to act as a plain user";
    const std::string path = databasePath();
    fillHistory(path, keyFor());
    // The whole home becomes nobody's, the history itself read-only.
    for (const auto& entry : fs::recursive_directory_iterator(home->path()))
        (void)!::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
    (void)!::chown(home->path().c_str(), nobody->pw_uid, nobody->pw_gid);
    ::chmod(path.c_str(), 0400);

    // Giving up root cannot be undone, so it happens in a child. Its checks reach the parent
    // through the exit status alone: 0 as expected, 1 not, 3 when the user could not be changed.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first; after setuid the process would no longer be allowed to change it.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        auto db = AppAwareDB::create("tester");
        bool threw = false;
        try {
            db->insertSystemScore({0, 5, 5, 0});
        } catch (const std::system_error&) {
            threw = true;
        }
        ::_exit(threw && !db->isOpen() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << home->logText();
    EXPECT_TRUE(asidesOf(path).empty()) << home->logText();
    EXPECT_EQ(rowsIn(path, keyFor()), kRows);
}

TEST_F(HistorySafetyTest, OnlyTheNewestSetAsideIsKept) {
    const std::string path = databasePath();
    fillHistory(path, kForeignKey);
    // The temporary storage is destroyed at the end of the statement, so nothing has the file open
    // when it is replaced below.
    AppAwareDB::create("tester")->systemScoresSince(0);
    const std::string first = mainAside(path);
    ASSERT_FALSE(first.empty());

    // Another foreign file in its place, with companions this time.
    fs::remove(path);
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    // A second foreign key tells the two files apart: the count at the end succeeds only on the
    // newer one.
    fillHistory(path, kForeignKey + "2");
    home->writeFile("Documents/tester/appaware/appaware.dat-wal", "");
    home->writeFile("Documents/tester/appaware/appaware.dat-shm", "");
    AppAwareDB::create("tester")->systemScoresSince(0);

    const std::string second = mainAside(path);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    const std::string uuid = second.substr((path + ".discard-").size());
    // The whole list is compared, so the first aside must be gone and the three new names must
    // share one ending. The order is that of the sort: '-' comes before '.', and "-shm" before
    // "-wal".
    EXPECT_EQ(asidesOf(path), (std::vector<std::string>{path + "-shm.discard-" + uuid, path + "-wal.discard-" + uuid,
                                                        path + ".discard-" + uuid}));
    EXPECT_EQ(rowsIn(second, kForeignKey + "2"), kRows);
}

}  // namespace
