// The thirteen query operations against a real history (filled through the
// storage's writers) and the real catalogue module of a temporary suite home.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <lxappaware/query.h>
#include <nlohmann/json.hpp>

#include "platform/text.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "storage/database_key.h"
#include "util/clock.h"

namespace {

using lxappaware::AppAwareDB;
using nlohmann::json;

// Milliseconds, the unit of the timestamps stored and queried in these tests.
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kHour = 3'600'000;

// Takes over the reference that comes with a returned object, so the handle's end releases it.
// Without this, each result of a query would leak.
template <class T>
LX::RefPtr<T> adopt(T* object) {
    return LX::RefPtr<T>::adopt(object);
}

struct CatalogApp {
    std::string id;
    std::string name;
    std::string icon;
    std::string installLocation;
    std::vector<std::string> dataFolders;
};

// Builds the catalogue's JSON from the fields the tests vary. Publisher and executables are the
// same for all entries, as nothing here checks them.
std::string catalogText(const std::vector<CatalogApp>& apps) {
    json list = json::array();
    for (const auto& a : apps) {
        list.push_back({{"id", a.id},
                        {"displayName", a.name},
                        {"displayIcon", a.icon},
                        {"publisher", "Pub"},
                        {"installLocation", a.installLocation},
                        {"dataFolders", a.dataFolders},
                        {"executables", json::array()}});
    }
    return json{{"applications", list}}.dump();
}

void writeBytes(const std::string& path, size_t size) {
    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before a query can measure it.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

std::string makeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    return path;
}

struct UsageRow {
    std::string id;
    std::string name;
    int32_t duration;
    bool operator==(const UsageRow&) const = default;
};

// The items are borrowed from the array and therefore not released here. Their texts are copied
// into strings, so the rows stay valid when the array passed in is a temporary that ends with the
// calling expression.
std::vector<UsageRow> usageRows(lxappaware::AppUsageTimeArray& array) {
    std::vector<UsageRow> rows;
    for (int32_t i = 0; i < array.getCount(); ++i) {
        auto* item = array.getItem(static_cast<uint32_t>(i));
        rows.push_back({item->getAppId(), item->getDisplayName(), item->getDuration()});
    }
    return rows;
}

// Keeps the order of the array, so the comparisons also check that types come in ascending order.
std::vector<std::pair<int32_t, int32_t>> systemCounts(lxappaware::SystemExceptionArray& array) {
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (int32_t i = 0; i < array.getCount(); ++i) {
        auto* item = array.getItem(static_cast<uint32_t>(i));
        counts.emplace_back(item->getExceptionType(), item->getExceptionCount());
    }
    return counts;
}

std::vector<int64_t> scoreTimes(lxappaware::SystemScoreArray& array) {
    std::vector<int64_t> times;
    for (int32_t i = 0; i < array.getCount(); ++i)
        times.push_back(array.getItem(static_cast<uint32_t>(i))->getTimestamp());
    // Sorting makes the comparison independent of the order in which the storage returns its rows.
    std::sort(times.begin(), times.end());
    return times;
}

// Subject type 1 marks a record about the system and 2 one about an application; the subject text
// alone does not tell them apart. The value is the same in all rows, as no test reads it back.
lxappaware::ExceptionRecordModel exceptionRow(std::string subject, int subjectType, int64_t at, int type) {
    lxappaware::ExceptionRecordModel row;
    row.subject = std::move(subject);
    row.subject_type = subjectType;
    row.timestamp = at;
    row.exception_type = type;
    row.exception_value = 90;
    return row;
}

// The history is written through db and read through separate sessions for the same account. The
// current time is taken once per test, so that rows and query ranges share one base and the exact
// boundary checks hold.
class QuerySessionTest : public lxtest::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // The %appdata% placeholder in catalogue entries resolves to this folder by way of
        // XDG_CONFIG_HOME, which also keeps the tests out of the user's real configuration.
        appData = makeFolder(home->file("xdg"));
        ::setenv("XDG_CONFIG_HOME", appData.c_str(), 1);
        db = AppAwareDB::create("tester");
        now = lxappaware::nowMillis();
    }
    void TearDown() override {
        // Goes first, in the reverse order of SetUp(), so that the database is closed before the
        // base class takes down what lies beneath it.
        db.reset();
        ::unsetenv("XDG_CONFIG_HOME");
        StorageTest::TearDown();
    }

    // Opens a new session on each call, and the returned handle is its only owner. In chained
    // calls such as session()->getAppUsageTime(...) the session ends with the statement while the
    // result lives on.
    LX::RefPtr<lxappaware::PerformanceEx> session(const char* account = "tester") {
        return adopt(openQuerySessionEx(account));
    }
    // One call adds one unit to the application's duration for that day, so the argument times is
    // the duration that results. Different days are kept in separate rows.
    void addUsage(const std::string& app, int64_t dayStart, int times) {
        for (int i = 0; i < times; ++i) db->addUsageTime(app, dayStart);
    }
    void insertScore(int64_t at, int score = 80, int warn = 0) {
        lxappaware::SystemScoreModel row;
        row.timestamp = at;
        row.score = score;
        row.warn = warn;
        db->insertSystemScore(row);
    }

    std::string appData;
    std::unique_ptr<AppAwareDB> db;
    int64_t now = 0;
};

// Null and unusable identifiers give sessions whose storage never opens.
TEST_F(QuerySessionTest, EveryOperationIsEmptyWhenTheStorageCannotOpen) {
    for (const char* account : {static_cast<const char*>(nullptr), "../escape", "a/b"}) {
        SCOPED_TRACE(account ? account : "(null)");
        auto ex = session(account);
        EXPECT_EQ(adopt(ex->getSystemScores(0))->getCount(), 0);
        EXPECT_EQ(ex->getAppExceptionCount(30), 0);
        EXPECT_EQ(adopt(ex->getSystemExceptions(30))->getCount(), 0);
        EXPECT_EQ(adopt(ex->getTopAppUsageTimes(30))->getCount(), 0);
        EXPECT_EQ(adopt(ex->getAppUsageTimes(0))->getCount(), 0);
        EXPECT_EQ(adopt(ex->getTopAppExceptions(30))->getCount(), 0);
        // The second argument is a length. Starting from 0, LLONG_MAX is the longest one whose end
        // still fits in 64 bits.
        EXPECT_EQ(adopt(ex->getSystemScoresInRange(0, LLONG_MAX))->getCount(), 0);
        EXPECT_EQ(ex->getAppExceptionTypeCount("a", 1, 0, LLONG_MAX), 0);
        EXPECT_EQ(ex->getAppExceptionCountInRange(0, LLONG_MAX), 0);
        EXPECT_EQ(adopt(ex->getSystemExceptionsInRange(0, LLONG_MAX))->getCount(), 0);
        // Queries for a list give an empty list, but this one still gives a record, with the
        // requested identifier and zero for the duration.
        auto usage = adopt(ex->getAppUsageTime("a"));
        EXPECT_EQ(usage->getDuration(), 0);
        EXPECT_STREQ(usage->getAppId(), "a");
        EXPECT_EQ(adopt(ex->getAppDiagnostics("a", 0, LLONG_MAX))->getCount(), 0);
        EXPECT_EQ(adopt(ex->getProcRunData("a", 0, LLONG_MAX))->getCount(), 0);

        auto plain = adopt(openQuerySession(account));
        EXPECT_EQ(adopt(plain->getSystemExceptions(30))->getCount(), 0);
        EXPECT_EQ(plain->getAppExceptionCount(30), 0);
    }
}

TEST_F(QuerySessionTest, FreshSessionsAndResultsDieOnTheirFirstRelease) {
    // Sessions and results are handed out floating: the caller owes one release and no addRef. The
    // returned 1 means that this release destroyed the object.
    EXPECT_EQ(openQuerySessionEx("tester")->release(), 1);
    EXPECT_EQ(openQuerySession("tester")->release(), 1);
    auto ex = session();
    EXPECT_EQ(ex->getSystemScores(0)->release(), 1);
    EXPECT_EQ(ex->getAppUsageTime("a")->release(), 1);
}

TEST_F(QuerySessionTest, ScoresRespectSinceAndHalfOpenRanges) {
    const int64_t t = now - kHour;
    // The three rows lie just before, on and after t, so that a bound that is off by one changes
    // the result.
    insertScore(t - 1, 70, 1);
    insertScore(t, 80, 2);
    insertScore(t + 10, 90, 3);
    auto ex = session();

    EXPECT_EQ(scoreTimes(*adopt(ex->getSystemScores(0))), (std::vector<int64_t>{t - 1, t, t + 10}));
    // The starting time is included and there is no upper bound: from t on two rows remain, from t
    // + 11 on none.
    EXPECT_EQ(scoreTimes(*adopt(ex->getSystemScores(t))), (std::vector<int64_t>{t, t + 10}));
    EXPECT_EQ(adopt(ex->getSystemScores(t + 11))->getCount(), 0);

    // The second argument is a length, not an end time. Zero and negative lengths cover nothing
    // and give an empty array, not an error.
    EXPECT_EQ(adopt(ex->getSystemScoresInRange(t, 0))->getCount(), 0);
    EXPECT_EQ(adopt(ex->getSystemScoresInRange(t, -5))->getCount(), 0);
    // A length of 1 covers the single millisecond t, so neither neighbour may appear.
    auto exact = adopt(ex->getSystemScoresInRange(t, 1));
    ASSERT_EQ(exact->getCount(), 1);
    EXPECT_EQ(exact->getItem(0)->getTimestamp(), t);
    EXPECT_EQ(exact->getItem(0)->getScore(), 80);
    EXPECT_EQ(exact->getItem(0)->getWarn(), 2);
    // The end itself is outside.
    EXPECT_EQ(scoreTimes(*adopt(ex->getSystemScoresInRange(t - 1, 11))), (std::vector<int64_t>{t - 1, t}));
}

TEST_F(QuerySessionTest, ExceptionCountsSkipStrayTypesAndSubjects) {
    db->insertExceptionRecords({
        exceptionRow("system", 1, now - kHour, 1),
        exceptionRow("system", 1, now - kHour, 1),
        exceptionRow("system", 1, now - kHour, 3),
        exceptionRow("system", 1, now - kHour, 5),      // stray type
        exceptionRow("system", 1, now - 40 * kDay, 2),  // outside 30 days
        exceptionRow("system", 2, now - kHour, 2),      // an application named "system"
        exceptionRow("app.a", 2, now - kHour, 1),
        exceptionRow("app.a", 2, now - 2 * kHour, 7),
        exceptionRow("app.b", 2, now - 3 * kHour, 2),
        exceptionRow("app.c", 2, now - 40 * kDay, 1),
        exceptionRow("app.future", 2, now + kHour, 1),
    });
    auto ex = session();
    using Counts = std::vector<std::pair<int32_t, int32_t>>;
    // The result has one entry for each of the types 1 to 3, even when its count is zero. The
    // stray type 5 adds no entry, and the type 2 record of the application named "system" is not
    // counted here.
    EXPECT_EQ(systemCounts(*adopt(ex->getSystemExceptions(30))), (Counts{{1, 2}, {2, 0}, {3, 1}}));
    // Zero days means starting at the present moment, and all the system records lie before it.
    EXPECT_EQ(systemCounts(*adopt(ex->getSystemExceptions(0))), (Counts{{1, 0}, {2, 0}, {3, 0}}));
    // Reaching back 50 days brings in the type 2 record that is 40 days old.
    EXPECT_EQ(systemCounts(*adopt(ex->getSystemExceptionsInRange(now - 50 * kDay, 50 * kDay))),
              (Counts{{1, 2}, {2, 1}, {3, 1}}));

    // A count over days has a start but no end, so the record stamped an hour ahead is included.
    // Applications are not limited to types 1 to 3 either: the type 7 record of app.a counts.
    EXPECT_EQ(ex->getAppExceptionCount(30), 5);  // system-named app, a, a, b, future
    EXPECT_EQ(ex->getAppExceptionCount(0), 1);   // only the one stamped after now
    // Minus one day moves the start to a day from now, past the record stamped an hour ahead.
    EXPECT_EQ(ex->getAppExceptionCount(-1), 0);
    // Again five, but not the same five: the range ends now, so app.future drops out, and app.c
    // from 40 days ago comes in.
    EXPECT_EQ(ex->getAppExceptionCountInRange(now - 50 * kDay, 50 * kDay), 5);
    // The range runs from three hours ago up to, but not including, one hour ago. The app.b record
    // on its start counts, and the app.a record on its end does not.
    EXPECT_EQ(ex->getAppExceptionCountInRange(now - 3 * kHour, 2 * kHour), 2);  // b and one of a

    EXPECT_EQ(ex->getAppExceptionTypeCount("app.a", 7, now - kDay, kDay), 1);
    EXPECT_EQ(ex->getAppExceptionTypeCount("app.a", 4, now - kDay, kDay), 0);
    EXPECT_EQ(ex->getAppExceptionTypeCount("app.a", 1, now - kHour, 0), 0);
    // Type 1 system exceptions are not counted for an application id "system".
    EXPECT_EQ(ex->getAppExceptionTypeCount("system", 1, now - kDay, kDay), 0);
    EXPECT_EQ(ex->getAppExceptionTypeCount("system", 2, now - kDay, kDay), 1);
    // A null identifier matches no application and gives zero.
    EXPECT_EQ(ex->getAppExceptionTypeCount(nullptr, 1, now - kDay, kDay), 0);
}

TEST_F(QuerySessionTest, TopUsageKeepsSevenCataloguedLargestFirstInKeyOrderOnTies) {
    // Nine catalogued applications with uncatalogued ones between them.
    std::vector<CatalogApp> apps;
    const std::vector<std::pair<std::string, int>> usage = {{"c1", 3}, {"c2", 9},  {"c3", 1}, {"c4", 6},
                                                            {"c5", 6}, {"c6", 2},  {"c7", 8}, {"c8", 4},
                                                            {"c9", 5}, {"u1", 10}, {"u2", 7}, {"u3", 6}};
    for (const auto& [id, n] : usage) {
        // Only identifiers that begin with c enter the catalogue; those with u have usage but no
        // name to show.
        if (id[0] == 'c') apps.push_back({id, "Name " + id, "icon-" + id, "", {}});
        // Splits the amount over two days, for example 9 into 5 and 4, so the expected totals
        // appear only if the rows of an application are added up.
        addUsage(id, now - kDay, n - n / 2);
        addUsage(id, now - 2 * kDay, n / 2);
    }
    addUsage("c3", now - 60 * kDay, 50);  // too old for the window
    home->writeCatalog(catalogText(apps));
    auto ex = session();

    // u1 with 10 and u2 with 7 would rank near the top, but they are not in the catalogue and must
    // not use up any of the seven places. c4 and c5 tie at 6 and follow the order of their
    // identifiers. c6 with 2 and c3 with 1 fall off the end.
    const std::vector<UsageRow> top = {{"c2", "Name c2", 9}, {"c7", "Name c7", 8}, {"c4", "Name c4", 6},
                                       {"c5", "Name c5", 6}, {"c9", "Name c9", 5}, {"c8", "Name c8", 4},
                                       {"c1", "Name c1", 3}};
    auto array = adopt(ex->getTopAppUsageTimes(30));
    EXPECT_EQ(usageRows(*array), top);
    ASSERT_GT(array->getCount(), 0);
    EXPECT_STREQ(array->getItem(0)->getDisplayIcon(), "icon-c2");
    EXPECT_EQ(array->getItem(0)->getDiskUsage(), 0);
    EXPECT_EQ(array->getItem(0)->getUpdateTime(), 0);

    // No limit, and c3's old rows count from an early enough start.
    auto all = usageRows(*adopt(ex->getAppUsageTimes(now - 90 * kDay)));
    ASSERT_EQ(all.size(), 9u);
    // The early start adds the 50 units from sixty days ago to the 1 inside the window, which
    // moves c3 from last place to first.
    EXPECT_EQ(all.front(), (UsageRow{"c3", "Name c3", 51}));
    EXPECT_EQ(all.back(), (UsageRow{"c6", "Name c6", 2}));
    // Three days back covers both of the recent days, so all nine catalogued applications appear,
    // including the two that the limit of seven cuts off.
    EXPECT_EQ(usageRows(*adopt(ex->getAppUsageTimes(now - 3 * kDay))).size(), 9u);
    EXPECT_EQ(usageRows(*adopt(ex->getAppUsageTimes(now))).size(), 0u);
}

TEST_F(QuerySessionTest, TopExceptionsKeepFourCataloguedInCountOrder) {
    std::vector<lxappaware::ExceptionRecordModel> rows;
    const std::vector<std::pair<std::string, int>> counts = {{"e1", 5}, {"e2", 9}, {"e3", 2},
                                                             {"e4", 9}, {"e5", 1}, {"x-unknown", 7}};
    // Timestamps of one application differ by a millisecond each, so no two of its records are
    // identical.
    for (const auto& [id, n] : counts)
        for (int i = 0; i < n; ++i) rows.push_back(exceptionRow(id, 2, now - kHour - i, 1));
    db->insertExceptionRecords(rows);
    home->writeCatalog(catalogText({{"e1", "E1", "", "", {}},
                                    {"e2", "E2", "", "", {}},
                                    {"e3", "E3", "", "", {}},
                                    {"e4", "E4", "", "", {}},
                                    {"e5", "E5", "", "", {}}}));
    auto array = adopt(session()->getTopAppExceptions(30));
    std::vector<std::pair<std::string, int32_t>> got;
    for (int32_t i = 0; i < array->getCount(); ++i) {
        auto* item = array->getItem(static_cast<uint32_t>(i));
        got.emplace_back(item->getAppId(), item->getExceptionCount());
        // append, not literal + string: GCC 12 falsely warns (-Wrestrict) on that
        EXPECT_EQ(std::string(item->getDisplayName()), std::string("E").append(item->getAppId() + 1));
    }
    // x-unknown has 7 records but no catalogue entry, so it takes none of the four places. e2 and
    // e4 tie at 9 and come in identifier order, and e5 with a single record is the fifth and is
    // left out.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int32_t>>{{"e2", 9}, {"e4", 9}, {"e1", 5}, {"e3", 2}}));
}

TEST_F(QuerySessionTest, WithoutACatalogueTheNamedListsAreEmpty) {
    addUsage("c1", now - kDay, 2);
    db->insertExceptionRecords({exceptionRow("c1", 2, now - kHour, 1)});
    auto ex = session();
    EXPECT_EQ(adopt(ex->getTopAppUsageTimes(30))->getCount(), 0);
    EXPECT_EQ(adopt(ex->getAppUsageTimes(0))->getCount(), 0);
    EXPECT_EQ(adopt(ex->getTopAppExceptions(30))->getCount(), 0);
    // A plain count needs no names, so the record still counts even though the named lists are
    // empty.
    EXPECT_EQ(ex->getAppExceptionCount(30), 1);
}

TEST_F(QuerySessionTest, SumsAboveTheThirtyTwoBitRangeGiveTheirLowBits) {
    addUsage("big", now - kDay, 1);
    addUsage("big", now - 2 * kDay, 1);
    {
        // The block closes this second connection before the session reads the changed rows.
        lxtest::RawDatabase raw(databasePath(), keyFor());
        // No writer call could reach such numbers in reasonable time, so the two rows are set
        // directly. Either value alone already exceeds the signed 32-bit range.
        raw.exec("UPDATE app_usage_time SET duration = 3000000000");  // sum 6e9
    }
    home->writeCatalog(catalogText({{"big", "Big", "", "", {}}}));
    // 6000000000 - 4294967296 = 1705032704, which is positive as a signed 32-bit number. The
    // duration must be this value and not one held at the maximum.
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(6000000000LL));
    auto ex = session();
    EXPECT_EQ(usageRows(*adopt(ex->getTopAppUsageTimes(30))), (std::vector<UsageRow>{{"big", "Big", low}}));
    EXPECT_EQ(adopt(ex->getAppUsageTime("big"))->getDuration(), low);
}

TEST_F(QuerySessionTest, AppUsageTimeMeasuresInstallAndDataFolders) {
    const std::string install = makeFolder(home->file("apps/tool"));
    // The nested folders show that the measurement goes below the top level.
    makeFolder(install + "/lib/deep");
    writeBytes(install + "/bin", 1000);
    writeBytes(install + "/lib/deep/data", 234);
    const std::string roaming = makeFolder(appData + "/tool-data");
    writeBytes(roaming + "/settings", 50);
    // The placeholder in capitals is a plain folder name.
    const std::string literal = makeFolder(home->file("lit/%APPDATA%/tool"));
    writeBytes(literal + "/cache", 7);
    // The data folders of the first entry cover a placeholder that is replaced, a full path whose
    // capital placeholder must stay as it is, and a folder that does not exist. The second entry
    // has no install folder on disk but shares a data folder with the first.
    home->writeCatalog(catalogText({{"tool",
                                     "Tool \xC3\xA9",
                                     "icon \xE2\x9C\x93",
                                     install,
                                     {"%appdata%/tool-data", home->file("lit/%APPDATA%/tool"), "%appdata%/missing"}},
                                    {"gone", "Gone", "", home->file("apps/not-there"), {"%appdata%/tool-data"}}}));
    addUsage("tool", now - kDay, 2);
    addUsage("tool", now - 100 * kDay, 3);
    addUsage("gone", now - kDay, 1);
    auto ex = session();

    auto tool = adopt(ex->getAppUsageTime("tool"));
    EXPECT_STREQ(tool->getAppId(), "tool");
    EXPECT_STREQ(tool->getDisplayName(), "Tool \xC3\xA9");
    EXPECT_STREQ(tool->getDisplayIcon(), "icon \xE2\x9C\x93");
    EXPECT_EQ(tool->getDuration(), 5);  // every row, whatever its day
    // 1000 and 234 come from the install tree, 50 from the replaced placeholder and 7 from the
    // literal path, 1291 in all. The missing folder adds nothing and does not spoil the sum.
    EXPECT_EQ(tool->getDiskUsage(), 1000 + 234 + 50 + 7);
    // The birth time of the install folder, in Unix ms, as the kernel keeps it.
    if (struct statx stx{};
        statx(AT_FDCWD, install.c_str(), 0, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME)) {
        // Nanoseconds are cut down to whole milliseconds: 5 s and 999999 ns give 5000. File
        // systems that report no birth time skip this check.
        EXPECT_EQ(tool->getUpdateTime(),
                  static_cast<int64_t>(stx.stx_btime.tv_sec) * 1000 + stx.stx_btime.tv_nsec / 1000000);
        // The folder was made moments ago, so its time must lie within a minute of now; a wrong
        // unit or epoch would miss by far more.
        EXPECT_NEAR(static_cast<double>(tool->getUpdateTime()), static_cast<double>(now), 60e3);
    }
    auto app = tool->getApp();
    ASSERT_TRUE(app);
    EXPECT_STREQ(app->appId(), "tool");

    auto gone = adopt(ex->getAppUsageTime("gone"));
    // Only the shared data folder is counted. The missing install folder adds no bytes and leaves
    // the update time at 0, but does not stop the data folder from being measured.
    EXPECT_EQ(gone->getDiskUsage(), 50);
    EXPECT_EQ(gone->getUpdateTime(), 0);
    EXPECT_EQ(gone->getDuration(), 1);
}

TEST_F(QuerySessionTest, AppUsageTimeOfAnUnknownAppHasTheSumAndEmptyNames) {
    addUsage("stranger", now - kDay, 4);
    auto usage = adopt(session()->getAppUsageTime("stranger"));
    EXPECT_EQ(usage->getDuration(), 4);
    // Unknown texts are empty strings and not null, so callers can use them without a check.
    EXPECT_STREQ(usage->getDisplayName(), "");
    EXPECT_STREQ(usage->getDisplayIcon(), "");
    EXPECT_EQ(usage->getDiskUsage(), 0);
    EXPECT_EQ(usage->getUpdateTime(), 0);
    EXPECT_FALSE(usage->getApp());
    // Text getters hand out the record's own copy, every time the same.
    const char* id = usage->getAppId();
    // Comparing two char pointers this way compares addresses, so a new copy of the same text on
    // each call would fail.
    EXPECT_EQ(usage->getAppId(), id);
    EXPECT_EQ(usage->getDisplayName(), usage->getDisplayName());
}

TEST_F(QuerySessionTest, DiagnosticsTakeTheClosedRange) {
    const int64_t start = now - kHour;
    const int64_t span = 1000;
    std::vector<lxappaware::AppDiagnosticModel> rows;
    // Two rows lie exactly on the ends and two a millisecond outside. Both ends belong to the
    // range here, unlike the score ranges, which leave out their end.
    for (int64_t at : {start - 1, start, start + 500, start + span, start + span + 1}) {
        lxappaware::AppDiagnosticModel row;
        row.appid = "diag";
        row.timestamp = at;
        // The three values differ so that a mix-up between the fields would show.
        row.cpu = 11;
        row.io = 22;
        row.memory = 33;
        row.exception_type = 2;
        rows.push_back(row);
    }
    // A copy of the row at start + 500 under another identifier: its time matches, so only the
    // filter on the application can keep it out.
    rows.push_back(rows[2]);
    rows.back().appid = "other";
    db->insertAppRecords(rows);
    auto ex = session();

    auto samples = adopt(ex->getAppDiagnostics("diag", start, span));
    std::vector<int64_t> times;
    for (int32_t i = 0; i < samples->getCount(); ++i) {
        auto* s = samples->getItem(static_cast<uint32_t>(i));
        times.push_back(s->getTimestamp());
        EXPECT_STREQ(s->getAppId(), "diag");
        EXPECT_EQ(s->getCpu(), 11);
        EXPECT_EQ(s->getMemory(), 33);
        EXPECT_EQ(s->getIo(), 22);
        EXPECT_EQ(s->getExceptionType(), 2);
    }
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<int64_t>{start, start + 500, start + span}));
    EXPECT_EQ(adopt(ex->getAppDiagnostics("nobody", start, span))->getCount(), 0);
}

TEST_F(QuerySessionTest, RunsAreThoseOverlappingTheRange) {
    const int64_t start = now - 10 * kHour;
    const int64_t end = start + 2 * kHour;
    struct Run {
        const char* label;
        int64_t from, to;
    };
    // A run belongs to the result if any part of it touches the range. It may begin before the
    // start, go on past the end or do both. A run that begins exactly at the end still counts,
    // while one that begins a millisecond later does not.
    const std::vector<Run> runs = {
        {"before", start - 3 * kHour, start - kHour},
        {"into", start - kHour, start + kHour},
        {"inside", start + 10, start + 20},
        {"across", start - 2 * kHour, end + kHour},
        {"out of", end - 10, end + kHour},
        {"touching end", end, end + kHour},
        {"after", end + 1, end + kHour},
    };
    std::vector<lxappaware::ProcRunModel> models;
    for (const auto& r : runs) {
        lxappaware::ProcRunModel m;
        m.appid = "runner";
        m.create_time = r.from;
        m.end_time = r.to;
        models.push_back(m);
    }
    db->saveProcRuns(models);
    auto array = adopt(session()->getProcRunData("runner", start, end - start));
    std::vector<int64_t> starts;
    for (int32_t i = 0; i < array->getCount(); ++i) {
        auto* run = array->getItem(static_cast<uint32_t>(i));
        EXPECT_FALSE(run->getFlag());
        EXPECT_STREQ(run->getAppId(), "runner");
        starts.push_back(run->getCreateTime());
    }
    std::sort(starts.begin(), starts.end());
    // Five of the seven runs remain. Ordered by their beginnings they are the one across the
    // range, the one into it, the one inside, the one that leaves it and the one that touches its
    // end.
    EXPECT_EQ(starts, (std::vector<int64_t>{start - 2 * kHour, start - kHour, start + 10, end - 10, end}));
}

TEST_F(QuerySessionTest, ResultsOutliveTheirSession) {
    insertScore(now - kHour, 77, 1);
    addUsage("kept", now - kDay, 3);
    home->writeCatalog(catalogText({{"kept", "Kept", "", "", {}}}));
    auto ex = session();
    auto scores = adopt(ex->getSystemScores(0));
    auto usage = adopt(ex->getTopAppUsageTimes(30));
    auto single = adopt(ex->getAppUsageTime("kept"));
    lxappaware::SystemScore* item = scores->getItem(0);
    ASSERT_NE(item, nullptr);
    // The item now counts 2, one for its array and one for the test. Releasing the array lowers it
    // to 1, so the release further down returns 1 and destroys the item.
    item->addRef();
    // The session goes first while three results and an item are still in use; none of them may
    // depend on it.
    ex.reset();
    scores.reset();
    EXPECT_EQ(item->getScore(), 77);
    EXPECT_EQ(item->release(), 1);
    ASSERT_EQ(usage->getCount(), 1);
    EXPECT_STREQ(usage->getItem(0)->getDisplayName(), "Kept");
    EXPECT_EQ(single->getDuration(), 3);
    // A record without a held application looks it up again.
    auto app = usage->getItem(0)->getApp();
    // The look-up succeeds although the session that made the record is already gone.
    ASSERT_TRUE(app);
    EXPECT_STREQ(app->displayName(), "Kept");
}

TEST_F(QuerySessionTest, StorageErrorsReachTheCaller) {
    insertScore(now - kHour);
    auto ex = session();
    EXPECT_EQ(adopt(ex->getSystemScores(0))->getCount(), 1);  // the session's file is open
    {
        lxtest::RawDatabase raw(databasePath(), keyFor());
        // Removing the table through a second connection makes the next read in the open session
        // fail, although its storage did open.
        raw.exec("DROP TABLE system_score");
    }
    // Failures after opening reach the caller as exceptions, whereas storage that cannot be opened
    // gives empty results.
    EXPECT_THROW(adopt(ex->getSystemScores(0)), std::system_error);
    EXPECT_THROW(adopt(ex->getSystemScoresInRange(0, now)), std::system_error);
    // The lock was released on the way out: other reads still work.
    EXPECT_EQ(ex->getAppExceptionCount(30), 0);
}

}  // namespace
