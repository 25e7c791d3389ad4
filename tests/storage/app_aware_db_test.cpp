// The reads and writes of the history database, and when it stays closed.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <tuple>
#include <gtest/gtest.h>
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "util/clock.h"

using namespace lxappaware;
namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Joins two row lists and leaves both of the caller's as they were, since the left one is taken by
// value. The expected tables below use it where a second cycle adds rows instead of changing them:
// diagnostics + diagnostics stands for the four rows that two cycles of two applications leave, in
// the order of their ids.
Rows operator+(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives each test a database of its own for the account "tester". Tests write through db and then
// check from two sides: through the readers of db, and through raw(), which looks at the tables
// over a separate connection.
class AppAwareDBTest : public lxtest::StorageTest {
protected:
    // The base class goes first, because db relies on the home folder that the base class
    // provides.
    void SetUp() override {
        StorageTest::SetUp();
        db = AppAwareDB::create("tester");
    }
    // The reverse order of SetUp: db is closed while its home folder still stands.
    void TearDown() override {
        db.reset();
        StorageTest::TearDown();
    }
    // Each call opens a new connection with the key of the default account. Used as
    // raw().rows(...), it lasts until the end of that statement, so it does not linger beside db.
    lxtest::RawDatabase raw() { return lxtest::RawDatabase(databasePath(), keyFor()); }

    std::unique_ptr<AppAwareDB> db;
};

// Builds a record with a fixed value of 95. The subject type follows from the subject, 1 for
// "system" and 2 for any other name, so a test cannot pair them wrongly. The id of 0 is a
// placeholder, since the table numbers its own rows.
ExceptionRecordModel exceptionOf(std::string subject, int64_t timestamp, int type) {
    return {0, subject, subject == "system" ? 1 : 2, timestamp, type, 95};
}

TEST_F(AppAwareDBTest, UsageUpsertCountsOneRowPerApplicationAndDay) {
    // The application and the timestamp together form the key. The second call with 1000 raises
    // the duration of the stored row from 1 to 2, while 2000 starts a new row.
    db->addUsageTime("editor", 1000);
    db->addUsageTime("editor", 1000);
    db->addUsageTime("editor", 2000);
    db->addUsageTime("viewer", 1000);
    EXPECT_EQ(raw().rows("SELECT app_id, timestamp, duration FROM app_usage_time ORDER BY id"),
              (Rows{{"editor", "1000", "2"}, {"editor", "2000", "1"}, {"viewer", "1000", "1"}}));
    // The total adds up the durations of all rows of the application, 2 + 1 = 3. An unknown
    // application gives 0, not an error.
    EXPECT_EQ(db->totalUsageTime("editor"), 3);
    EXPECT_EQ(db->totalUsageTime("nobody"), 0);
    // The start is included: from 1000 on, editor has 2 + 1 = 3. From 1001 on only its row at 2000
    // is left, and viewer drops out of the map instead of appearing with 0.
    EXPECT_EQ(db->usageTimeByAppSince(1000), (std::map<std::string, int64_t>{{"editor", 3}, {"viewer", 1}}));
    EXPECT_EQ(db->usageTimeByAppSince(1001), (std::map<std::string, int64_t>{{"editor", 1}}));
}

TEST_F(AppAwareDBTest, RunUpsertMovesTheEndOfAStoredRunInPlace) {
    db->saveProcRuns({{0, "editor", 100, 160, false}, {0, "viewer", 100, 120, false}});
    // Read before the second save, so that the final comparison can tell an updated row from one
    // that was deleted and inserted again.
    const std::string firstId = raw().rows("SELECT id FROM proc_run WHERE appid = 'editor'")[0][0];
    // The run starting at 100 is already stored, so only its end moves, from 160 to 220. The start
    // at 300 matches no stored run and becomes a new row, with id 3: the update used up no id.
    db->saveProcRuns({{0, "editor", 100, 220, false}, {0, "editor", 300, 300, false}});
    // An empty batch is allowed and changes nothing.
    db->saveProcRuns({});
    EXPECT_EQ(raw().rows("SELECT id, appid, create_time, end_time FROM proc_run ORDER BY id"),
              (Rows{{firstId, "editor", "100", "220"}, {"2", "viewer", "100", "120"}, {"3", "editor", "300", "300"}}));
}

TEST_F(AppAwareDBTest, RangesIncludeTheirStartAndExcludeTheirEnd) {
    // The stamps sit on both sides of each edge of the range read below: 99 and 150 must stay out,
    // 100 and 149 must come back.
    for (int64_t t : {99, 100, 149, 150}) db->insertSystemScore({0, t, static_cast<int>(t % 100), 0});
    std::vector<int64_t> stamps;
    // The second argument is a length, not an end: 100 and 50 cover 100 up to, but not including,
    // 150.
    for (const auto& row : db->systemScoresIn(100, 50)) stamps.push_back(row.timestamp);
    // Sorted here so that the test does not depend on the order in which the reader returns rows.
    std::sort(stamps.begin(), stamps.end());
    EXPECT_EQ(stamps, (std::vector<int64_t>{100, 149}));
    EXPECT_EQ(db->systemScoresSince(149).size(), 2u);

    db->insertExceptionRecords({exceptionOf("editor", 99, 1), exceptionOf("editor", 100, 1),
                                exceptionOf("editor", 149, 2), exceptionOf("editor", 150, 1),
                                exceptionOf("viewer", 120, 3), exceptionOf("system", 120, 1)});
    // The counts go across types: editor has type 1 at 100 and type 2 at 149. The system row at
    // 120 lies in the range too, but gets no entry in the map.
    EXPECT_EQ(db->appExceptionCountsIn(100, 50), (std::map<std::string, int32_t>{{"editor", 2}, {"viewer", 1}}));
    EXPECT_EQ(db->appExceptionCount("editor", 1, 100, 50), 1);
    // From 99 with a length of 52 the range ends before 151, which takes in type 1 at 99, 100 and
    // 150. The row at 149 has type 2 and is not counted.
    EXPECT_EQ(db->appExceptionCount("editor", 1, 99, 52), 3);
    EXPECT_EQ(db->appExceptionCount("system", 1, 0, 1000), 0);  // system rows are not an application's
    // A span that runs past the end of time still finds the rows.
    EXPECT_EQ(db->appExceptionCount("editor", 1, 100, INT64_MAX), 2);
}

TEST_F(AppAwareDBTest, DiagnosticsUseAClosedRangeAndRunsAnOverlap) {
    std::vector<AppDiagnosticModel> rows;
    // Unlike the scores, diagnostics include the end of the range: 100 + 50 = 150 is in and 151 is
    // out.
    for (int64_t t : {99, 100, 150, 151}) rows.push_back({0, "editor", t, 1, 2, 3, 0});
    rows.push_back({0, "viewer", 120, 1, 2, 3, 0});
    db->insertAppRecords(rows);
    std::vector<int64_t> stamps;
    for (const auto& row : db->appRecordsIn("editor", 100, 50)) {
        stamps.push_back(row.timestamp);
        // The three values differ from one another, so columns swapped on the way in or out would
        // show.
        EXPECT_EQ(std::tie(row.cpu, row.io, row.memory), std::make_tuple(1, 2, 3));
    }
    std::sort(stamps.begin(), stamps.end());
    EXPECT_EQ(stamps, (std::vector<int64_t>{100, 150}));

    // Both entries share application and start, so the second updates the first within the same
    // batch. With its end at 100 the run just touches the range; had the end stayed at 99, it
    // would be missing below.
    db->saveProcRuns({{0, "editor", 10, 99, false}, {0, "editor", 10, 100, false}});  // one run, end 100
    // A start at 150 is on the last instant of the range and counts, a start at 151 does not.
    db->saveProcRuns({{0, "editor", 150, 400, false}, {0, "editor", 151, 400, false}});
    std::vector<int64_t> starts;
    for (const auto& run : db->procRunsOverlapping("editor", 100, 50)) starts.push_back(run.create_time);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int64_t>{10, 150}));
}

// A run overlaps [start, start + span] when it starts by the end and ends by
// the start at the latest, both edges included, however long ago it started.
TEST_F(AppAwareDBTest, RunsOverlappingARangeIncludeTheEdgesAndLongRuns) {
    const int64_t now = nowMillis();
    // The starts must differ from one another. Runs of one application with the same start are
    // stored as one row, and the checks below recognise a run by its start alone.
    struct Run {
        int64_t start;
        int64_t end;
        bool inRange;  // of [1000, 2000]
    };
    // A run is in range when start <= 2000 and end >= 1000, with each bound tested by itself. That
    // is why 1600 to 1400 counts although its end lies before its start, while 2600 to 1500 fails
    // on its start. The start of -3'000'000'000 does not fit into 32 bits, so it also needs the
    // full width of the column.
    const Run runs[] = {
        {100, 999, false},             // ends just before the range
        {101, 1000, true},             // ends on its first instant
        {102, 5000, true},             // spans it
        {-3'000'000'000, 1500, true},  // started long before, ends inside
        {1200, 1300, true},            // inside
        {1900, 3000, true},            // crosses the end
        {2000, 2500, true},            // starts on its last instant
        {2001, 2500, false},           // starts just after
        {500, now, true},              // still running: extended every cycle
        {1600, 1400, true},            // the clock went back during the run
        {2600, 1500, false},           // the clock went back, and it starts after
    };
    std::vector<ProcRunModel> models;
    for (const Run& r : runs) models.push_back({0, "editor", r.start, r.end, false});
    // Lies well inside the range, but belongs to another application and must not show up among
    // the runs of editor.
    models.push_back({0, "viewer", 1200, 1300, false});
    db->saveProcRuns(models);

    const auto startsOf = [&](int64_t start, int64_t span) {
        std::vector<int64_t> starts;
        for (const auto& run : db->procRunsOverlapping("editor", start, span)) starts.push_back(run.create_time);
        std::sort(starts.begin(), starts.end());
        return starts;
    };
    // The expectation is built from the inRange flags, so a run added to the table above is
    // checked without a second list to maintain. The later checks name their runs by hand and need
    // a look when a run is added.
    std::vector<int64_t> expected;
    for (const Run& r : runs)
        if (r.inRange) expected.push_back(r.start);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(startsOf(1000, 1000), expected);
    // One instant: the runs that were on at that moment.
    EXPECT_EQ(startsOf(1000, 0), (std::vector<int64_t>{-3'000'000'000, 101, 102, 500}));
    // A range long past finds only the runs that were on then.
    EXPECT_EQ(startsOf(-3'000'000'000, 100), (std::vector<int64_t>{-3'000'000'000}));
}

TEST_F(AppAwareDBTest, SystemCountsSkipStrayTypesAndApplicationRows) {
    // The ForDays readers count back from the current time, so the stamps are laid out relative to
    // it.
    const int64_t now = nowMillis();
    db->insertExceptionRecords({exceptionOf("system", now - 1000, 1), exceptionOf("system", now - 2000, 1),
                                exceptionOf("system", now - 3000, 3), exceptionOf("system", now - 4000, 5),
                                exceptionOf("system", now - 3 * 86400000LL, 2), exceptionOf("editor", now - 10, 2),
                                exceptionOf("editor", now - 3 * 86400000LL, 2)});
    // The slots hold types 1, 2 and 3 in that order. Within one day there are two of type 1 and
    // one of type 3; type 5 has no slot and is dropped, and the type 2 row is three days old.
    EXPECT_EQ(db->systemExceptionCountsForDays(1), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(db->systemExceptionCountsForDays(7), (std::vector<int32_t>{2, 1, 1}));
    // The window runs from now - 3500 up to, but not including, now - 1500. It holds type 3 at now
    // - 3000 and type 1 at now - 2000, while now - 1000 comes after it.
    EXPECT_EQ(db->systemExceptionCountsIn(now - 3500, 2000), (std::vector<int32_t>{1, 0, 1}));
    // A range without rows still gives three zeros, not an empty vector.
    EXPECT_EQ(db->systemExceptionCountsIn(0, 1), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(db->appExceptionCountsForDays(1), (std::map<std::string, int32_t>{{"editor", 1}}));
    EXPECT_EQ(db->appExceptionCountsForDays(7), (std::map<std::string, int32_t>{{"editor", 2}}));
}

TEST_F(AppAwareDBTest, UsageForDaysCountsFromThatManyDaysAgo) {
    const int64_t now = nowMillis();
    db->addUsageTime("recent", now - 2 * 86400000LL);
    db->addUsageTime("old", now - 10 * 86400000LL);
    // Two days back lies within five days and ten days back does not; thirty days take in both,
    // and zero days neither.
    EXPECT_EQ(db->usageTimeByAppForDays(5), (std::map<std::string, int64_t>{{"recent", 1}}));
    EXPECT_EQ(db->usageTimeByAppForDays(30).size(), 2u);
    EXPECT_TRUE(db->usageTimeByAppForDays(0).empty());
}

// Runs the single writers first and then the readers on a database that must stay closed. The rows
// carry stamps that the ranges below would find, so a write that got through would show up in a
// read. The state is checked last, after all those calls had their chance to open the file.
void expectEverythingEmpty(AppAwareDB& db) {
    db.insertAppRecords({{0, "a", 1, 1, 1, 1, 0}});
    db.saveProcRuns({{0, "a", 1, 2, false}});
    db.insertSystemScore({0, 1, 2, 0});
    db.insertExceptionRecords({exceptionOf("system", 1, 1)});
    db.addUsageTime("a", 1);
    EXPECT_TRUE(db.systemScoresSince(0).empty());
    EXPECT_TRUE(db.systemScoresIn(0, 100).empty());
    EXPECT_EQ(db.totalUsageTime("a"), 0);
    EXPECT_TRUE(db.usageTimeByAppForDays(30).empty());
    EXPECT_TRUE(db.usageTimeByAppSince(0).empty());
    EXPECT_TRUE(db.appExceptionCountsForDays(30).empty());
    EXPECT_TRUE(db.appExceptionCountsIn(0, 100).empty());
    EXPECT_EQ(db.appExceptionCount("a", 1, 0, 100), 0);
    // Closed storage gives an empty vector here, whereas an open one without matching rows gives
    // three zeros.
    EXPECT_TRUE(db.systemExceptionCountsForDays(30).empty());
    EXPECT_TRUE(db.systemExceptionCountsIn(0, 100).empty());
    EXPECT_TRUE(db.appRecordsIn("a", 0, 100).empty());
    EXPECT_TRUE(db.procRunsOverlapping("a", 0, 100).empty());
    EXPECT_FALSE(db.isOpen());
}

// A cycle of two applications, with one exception.
CycleWrites twoAppCycle() {
    // Storing this cycle twice treats its parts differently. Usage and runs meet their stored rows
    // again and change them in place, while diagnostics, score and exceptions are added as further
    // rows.
    CycleWrites writes;
    writes.usage = {{"editor", 1000}, {"viewer", 1000}};
    writes.diagnostics = {{0, "editor", 500, 1, 2, 3, 0}, {0, "viewer", 500, 4, 5, 6, 0}};
    writes.runs = {{0, "editor", 100, 500, false}, {0, "viewer", 200, 500, false}};
    writes.score = {0, 500, 40, 1};
    writes.exceptions = {exceptionOf("editor", 500, 1)};
    return writes;
}

struct StoredCycle {
    Rows usage, diagnostics, runs, scores, exceptions;
};

// The connection is handed over by value, and one connection serves all five queries. The ids give
// the order but are not selected, so the comparison does not depend on which ids were given out.
StoredCycle storedCycle(lxtest::RawDatabase raw) {
    return {raw.rows("SELECT app_id, timestamp, duration FROM app_usage_time ORDER BY id"),
            raw.rows("SELECT appid, timestamp, cpu, io, memory FROM app_record ORDER BY id"),
            raw.rows("SELECT appid, create_time, end_time FROM proc_run ORDER BY id"),
            raw.rows("SELECT timestamp, score, warn FROM system_score ORDER BY id"),
            raw.rows("SELECT subject, timestamp, exception_type FROM exception_record ORDER BY id")};
}

TEST_F(AppAwareDBTest, ACycleStoresWhatItsWritersWouldAndAStepThatFailsLandsNothing) {
    // Usage is given as it stands after two cycles, a duration of 2 each. Diagnostics, scores and
    // exceptions are given for one cycle and doubled in the cases where both land.
    const Rows usage{{"editor", "1000", "2"}, {"viewer", "1000", "2"}};
    const Rows diagnostics{{"editor", "500", "1", "2", "3"}, {"viewer", "500", "4", "5", "6"}};
    const Rows runs{{"editor", "100", "500"}, {"viewer", "200", "500"}};
    const Rows scores{{"500", "40", "1"}};
    const Rows exceptions{{"editor", "500", "1"}};
    // The first cycle opens the file, so the triggers go in after it; each
    // refuses the viewer's row, after the editor's was written in that step.
    // RAISE(ROLLBACK) ends the whole transaction, as a full disk does.
    struct Case {
        // Run between the two cycles; empty for the case in which nothing is refused.
        const char* trigger;
        // In the order of the steps, with one entry for each usage row. The error only needs to be
        // a part of the reported message.
        std::vector<FailedWrite> failed;
        StoredCycle stored;  // after the second cycle
    };
    // ABORT costs only its own step: the diagnostics of the second cycle are missing and the rest
    // is stored. ROLLBACK also takes along the steps already done in the cycle, and each of those
    // must be reported too. Refusing the score therefore loses usage, diagnostics and runs as
    // well, and usage stays at 1. Steps that come after the rollback still land, as the doubled
    // exceptions show.
    const Case cases[] = {
        {"", {}, {usage, diagnostics + diagnostics, runs, scores + scores, exceptions + exceptions}},
        {"CREATE TRIGGER refuse BEFORE INSERT ON app_record WHEN NEW.appid = 'viewer' "
         "BEGIN SELECT RAISE(ABORT, 'refused row'); END",
         {{"insertAppRecords", "refused row"}},
         {usage, diagnostics, runs, scores + scores, exceptions + exceptions}},
        {"CREATE TRIGGER refuse BEFORE UPDATE ON app_usage_time WHEN NEW.app_id = 'viewer' "
         "BEGIN SELECT RAISE(ROLLBACK, 'all gone'); END",
         {{"addUsageTime", "all gone"}, {"addUsageTime", "all gone"}},
         {{{"editor", "1000", "1"}, {"viewer", "1000", "1"}},
          diagnostics + diagnostics,
          runs,
          scores + scores,
          exceptions + exceptions}},
        {"CREATE TRIGGER refuse BEFORE INSERT ON system_score "
         "BEGIN SELECT RAISE(ROLLBACK, 'all gone'); END",
         {{"addUsageTime", "all gone"},
          {"addUsageTime", "all gone"},
          {"insertAppRecords", "all gone"},
          {"saveProcRuns", "all gone"},
          {"insertSystemScore", "all gone"}},
         {{{"editor", "1000", "1"}, {"viewer", "1000", "1"}}, diagnostics, runs, scores, exceptions + exceptions}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // The file has to be closed before its folder is removed; each case then begins without
        // any stored rows.
        db.reset();
        fs::remove_all(fs::path(databasePath()).parent_path());
        db = AppAwareDB::create("tester");
        EXPECT_TRUE(db->storeCycle(twoAppCycle()).empty());
        if (*c.trigger) raw().exec(c.trigger);

        const std::vector<FailedWrite> failed = db->storeCycle(twoAppCycle());
        // Stops the test on a mismatch, because the loop uses the same index for both lists.
        ASSERT_EQ(failed.size(), c.failed.size());
        for (size_t i = 0; i < failed.size(); ++i) {
            EXPECT_EQ(failed[i].writer, c.failed[i].writer);
            EXPECT_NE(failed[i].error.find(c.failed[i].error), std::string::npos) << failed[i].error;
        }
        const StoredCycle stored = storedCycle(raw());
        EXPECT_EQ(stored.usage, c.stored.usage);
        EXPECT_EQ(stored.diagnostics, c.stored.diagnostics);
        EXPECT_EQ(stored.runs, c.stored.runs);
        EXPECT_EQ(stored.scores, c.stored.scores);
        EXPECT_EQ(stored.exceptions, c.stored.exceptions);
        // Nothing is left open: the next cycle stores again.
        if (*c.trigger) raw().exec("DROP TRIGGER refuse");
        EXPECT_TRUE(db->storeCycle(twoAppCycle()).empty());
    }
}

TEST_F(AppAwareDBTest, AnUnsafeAccountIdentifierOpensNothing) {
    db.reset();
    // Covers separators, control characters, the two dot names and broken UTF-8. The entry with a
    // zero byte needs its explicit length, or the string would end after "a". Among the broken
    // ones are an overlong slash, an encoded surrogate, a value above U+10FFFF and sequences cut
    // short.
    const std::vector<std::string> hostile = {
        "a/b", "../x", "a\\b", std::string("a\0b", 3), "a\nb", "tab\there", "\x7f", ".", "..",
        // ill-formed UTF-8: would share a folder through U+FFFD
        "user\xff", "user\xfe", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "cut\xe2\x82", "a\xc3", "..\xc3"};
    for (const std::string& account : hostile) {
        SCOPED_TRACE(::testing::PrintToString(account));
        // Cleared for each account, so that the line count below covers this account alone.
        home->clearLog();
        auto closed = AppAwareDB::create(account);
        expectEverythingEmpty(*closed);
        const std::string log = home->logText();
        EXPECT_NE(log.find("ERROR storage/storage:"), std::string::npos) << log;
        EXPECT_NE(log.find("account identifier[unusable as a folder name]"), std::string::npos);
        // Many calls were made on the closed database, yet the refusal is logged once and not once
        // per call.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    }
    // Only the folder of the fixture's own account exists.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home->file("Documents")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"tester"}));
    // This is where "../x" would have led from the Documents folder.
    EXPECT_FALSE(fs::exists(home->file("x")));
}

TEST_F(AppAwareDBTest, WithoutTheSeedTheStorageStaysClosedAndAnExistingFileUntouched) {
    db->insertSystemScore({0, 1, 50, 0});
    db.reset();
    // Read after db was closed, so the comparison below starts from a file that no connection is
    // still writing to.
    const std::string before = lxtest::fileBytes(databasePath());
    ASSERT_FALSE(before.empty());
    fs::remove(home->file("Config/seed"));
    home->clearLog();

    auto closed = AppAwareDB::create("tester");
    expectEverythingEmpty(*closed);
    EXPECT_NE(home->logText().find("key[cannot be derived]"), std::string::npos) << home->logText();
    // Compared byte by byte: the writes tried on the closed database must not reach the file, and
    // it must not be replaced by a new one.
    EXPECT_EQ(lxtest::fileBytes(databasePath()), before);
    EXPECT_FALSE(fs::exists(databasePath() + ".discard-"));
    for (const auto& entry : fs::directory_iterator(home->file("Documents/tester/appaware")))
        EXPECT_EQ(entry.path().filename().string().find(".discard-"), std::string::npos);
}

TEST_F(AppAwareDBTest, AUtf8AccountIdentifierGetsAFolderNamedExactlyAfterIt) {
    // The accounts use UTF-8 sequences of two, three and four bytes, the last one followed by an
    // ASCII letter.
    for (const std::string account : {"caf\xc3\xa9", "\xe7\x94\xa8\xe6\x88\xb7", "\xf0\x9f\x98\x80x"}) {
        SCOPED_TRACE(::testing::PrintToString(account));
        auto other = AppAwareDB::create(account);
        other->insertSystemScore({0, 1, 50, 0});
        // The cast makes the path constructor read the bytes as UTF-8 instead of in the platform's
        // narrow encoding.
        EXPECT_TRUE(fs::exists(fs::path(reinterpret_cast<const char8_t*>(databasePath(account).c_str()))));
        EXPECT_EQ(
            lxtest::RawDatabase(databasePath(account), keyFor(account)).integer("SELECT count(*) FROM system_score"),
            1);
    }
}

TEST_F(AppAwareDBTest, AnEmptyAccountPutsTheFileIntoTheDataFolder) {
    auto shared = AppAwareDB::create("");
    shared->insertSystemScore({0, 1, 50, 0});
    EXPECT_TRUE(fs::exists(databasePath("")));
    // Simply leaving the account out of Documents/<account>/appaware would give this folder, which
    // must not come into being.
    EXPECT_FALSE(fs::exists(home->file("Documents/appaware")));
    EXPECT_EQ(lxtest::RawDatabase(databasePath(""), keyFor("")).integer("SELECT count(*) FROM system_score"), 1);
    EXPECT_NE(keyFor(""), keyFor("tester"));
}

}  // namespace
