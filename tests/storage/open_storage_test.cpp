// Opening: discard of unusable files, plain files, retry after a failed open.
#include <sys/stat.h>
#include <filesystem>
#include <gtest/gtest.h>
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/encrypted_app_aware_db.h"
#include "storage/sqlite/open_storage.h"
#include "platform/text.h"

using lxappaware::AppAwareDB;
namespace fs = std::filesystem;

namespace {

class OpenStorageTest : public lxtest::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        fs::create_directories(home->file("Documents/tester/appaware"));
    }
    bool logHas(const std::string& text) const { return home->logText().find(text) != std::string::npos; }
};

class VersionMismatchTest : public OpenStorageTest, public ::testing::WithParamInterface<int> {};

TEST_P(VersionMismatchTest, AFileOfAnotherVersionIsDiscardedWithItsCompanions) {
    const std::string path = databasePath();
    {
        lxtest::RawDatabase raw(path, keyFor());
        raw.exec("CREATE TABLE old_rows (x INTEGER)");
        raw.exec("PRAGMA user_version = " + std::to_string(GetParam()));
    }
    home->writeFile("Documents/tester/appaware/appaware.dat-shm", "stale shm");
    home->writeFile("Documents/tester/appaware/appaware.dat-wal", "stale wal");

    auto db = AppAwareDB::create("tester");
    EXPECT_TRUE(db->systemScoresSince(0).empty());
    EXPECT_TRUE(logHas("ERROR include/sqlite/sqlite3_open:"));
    EXPECT_TRUE(
        logHas("storage[ " + path + " ] version[ " + std::to_string(GetParam()) + " ], mismatch with[ 2 ], discard \n"))
        << home->logText();
    EXPECT_NE(lxtest::fileBytes(path + "-wal"), "stale wal");
    EXPECT_NE(lxtest::fileBytes(path + "-shm"), "stale shm");
    // Kept aside (SQLite itself dropped the stale companions when the
    // version read closed its connection).
    std::string uuid;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        const std::string name = entry.path().string();
        if (name.rfind(path + ".discard-", 0) == 0) uuid = name.substr((path + ".discard-").size());
    }
    ASSERT_FALSE(uuid.empty());
    {
        lxtest::RawDatabase aside(path + ".discard-" + uuid, keyFor());
        EXPECT_EQ(aside.integer("PRAGMA user_version"), GetParam());
    }

    lxtest::RawDatabase raw(path, keyFor());
    EXPECT_EQ(raw.integer("PRAGMA user_version"), 2);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE name = 'old_rows'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionMismatchTest, ::testing::Values(1, 3));

TEST_F(OpenStorageTest, AFileOfAnotherKeyIsDiscardedAndRecreated) {
    const std::string path = databasePath();
    {
        lxtest::RawDatabase raw(path, "a key of another seed");
        raw.exec("CREATE TABLE foreign_rows (x INTEGER)");
        raw.exec("PRAGMA user_version = 2");
    }
    auto db = AppAwareDB::create("tester");
    db->insertSystemScore({0, 10, 90, 0});
    EXPECT_TRUE(logHas("open storage[ " + path + " ], exception[ file is encrypted or is not a database"))
        << home->logText();
    EXPECT_TRUE(logHas("storage[ " + path + " ] version[ -1 ], mismatch with[ 2 ], discard \n"));
    EXPECT_EQ(db->systemScoresSince(0).size(), 1u);
    lxtest::RawDatabase raw(path, keyFor());
    EXPECT_EQ(raw.integer("SELECT count(*) FROM system_score"), 1);
}

TEST_F(OpenStorageTest, TheFirstOperationOpensOnceAndLaterOnesLogNothing) {
    auto db = AppAwareDB::create("tester");
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(fs::exists(databasePath()));  // create touches no file
    EXPECT_TRUE(logHas("ERROR storage/storage:"));
    EXPECT_TRUE(logHas("AppAwareDB path[ " + databasePath() + " ] \n"));
    const std::string log = home->logText();
    EXPECT_EQ(log.find(keyFor()), std::string::npos);

    db->addUsageTime("app", 1);
    EXPECT_TRUE(logHas("open sqlite file[ " + databasePath() + " ] \n"));
    home->clearLog();
    db->addUsageTime("app", 1);
    EXPECT_EQ(db->totalUsageTime("app"), 2);
    EXPECT_EQ(home->logText(), "");
}

TEST_F(OpenStorageTest, AnEmptyKeyGivesAPlainFile) {
    const std::string path = databasePath();
    {
        lxappaware::EncryptedAppAwareDB db(lxappaware::platform::utf8ToUtf16(path), "");
        db.insertSystemScore({0, 1, 2, 0});
    }
    EXPECT_EQ(lxtest::fileBytes(path).rfind("SQLite format 3", 0), 0u);
    lxtest::RawDatabase raw(path, "");
    EXPECT_EQ(raw.integer("SELECT score FROM system_score"), 2);
}

TEST_F(OpenStorageTest, AFailedOpenIsRetriedByTheNextOperation) {
    const std::string path = databasePath();
    {
        // Synchronising cannot drop a view that stands where a table belongs.
        lxtest::RawDatabase raw(path, keyFor());
        raw.exec("CREATE VIEW app_record AS SELECT 1 AS x");
    }
    auto db = AppAwareDB::create("tester");
    EXPECT_THROW(db->insertSystemScore({0, 1, 2, 0}), std::system_error);
    EXPECT_FALSE(db->isOpen());
    EXPECT_THROW(db->systemScoresSince(0), std::system_error);
    {
        lxtest::RawDatabase raw(path, keyFor());
        raw.exec("DROP VIEW app_record");
    }
    db->insertSystemScore({0, 1, 2, 0});
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(db->systemScoresSince(0).size(), 1u);
    EXPECT_TRUE(db->appRecordsIn("a", 0, 1).empty());
    lxtest::RawDatabase raw(path, keyFor());
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'app_record'"), 1);
}

TEST_F(OpenStorageTest, DiscardMovesAsideAndLogsWhatItCannotMove) {
    using lxappaware::sqlite_helper::discard_impl;
    const std::string base = home->file("Documents/discard");
    const std::u16string wide = lxappaware::platform::utf8ToUtf16(base);
    EXPECT_TRUE(discard_impl(wide, "u1", lxappaware::host::HostServices::standard()));  // nothing there

    home->writeFile("Documents/discard", "x");
    EXPECT_TRUE(discard_impl(wide, "u1", lxappaware::host::HostServices::standard()));
    EXPECT_FALSE(fs::exists(base));
    EXPECT_EQ(lxtest::fileBytes(base + ".discard-u1"), "x");

    fs::create_directories(base + "/inside");
    EXPECT_TRUE(discard_impl(wide, "u2", lxappaware::host::HostServices::standard()));
    EXPECT_TRUE(fs::exists(base + ".discard-u2/inside"));

    // An aside name that is too long cannot be made.
    fs::create_directories(base + "/inside");
    const std::string longUuid(300, 'u');
    EXPECT_FALSE(discard_impl(wide, longUuid, lxappaware::host::HostServices::standard()));
    EXPECT_TRUE(fs::exists(base + "/inside"));
    EXPECT_TRUE(logHas("rename file[ " + base + ".discard-" + longUuid + " ], error[ 36 ] \n"));
}

}  // namespace
