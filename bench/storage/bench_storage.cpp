// Each reader and one monitoring cycle's writes, beside the same SQL run
// straight through the SQLite API on the same file (the floor).
//
// LXAW_BENCH_DAYS: days of history at one cycle per minute for 20 applications
// (default 30). LXAW_BENCH_DIR: where the file is built (default /var/tmp).
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "history_builder.h"
#include "platform/text.h"
#include "raw_statement.h"
#include "storage/encrypted_app_aware_db.h"
#include "util/clock.h"

using namespace lxappaware;
using namespace lxbench;

namespace {

// Both the storage and the raw connections open the file with this key, so it must be the same for
// all of them.
const std::string kKey = "bench-key-0123456789abcdef";

// Short names: the floor code below reads best with them.
using Raw = RawSqlite;
using Stmt = RawStatement;

// Two connections to one file: db is the code being measured, raw is the floor. The benchmarks
// reach both through fixture(), so they must stay open until the last one has run.
struct Fixture {
    std::string folder;
    std::string path;
    int64_t now = 0;
    int64_t days = 0;
    std::unique_ptr<EncryptedAppAwareDB> db;
    std::unique_ptr<Raw> raw;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void setUp() {
    Fixture& f = fixture();
    const char* dir = std::getenv("LXAW_BENCH_DIR");
    // An unset and an empty LXAW_BENCH_DIR both fall back to /var/tmp. mkdtemp replaces the six X
    // characters in place, which is why it gets the string's own buffer and the folder name is
    // copied only afterwards.
    std::string pattern = std::string(dir && *dir ? dir : "/var/tmp") + "/lxaw-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    f.folder = pattern;
    // Set before the first database object is made, so the variable is already in place when the
    // storage starts.
    setenv("LXSUITE_LOCK_DIR", f.folder.c_str(), 1);
    f.path = f.folder + "/appaware.dat";
    f.days = envDays();
    // The end of the history and the reference point for the fixed ranges below, so a long run
    // does not shift them.
    f.now = nowMillis();
    // The storage creates the file and its schema; the history goes in raw.
    { EncryptedAppAwareDB(platform::utf8ToUtf16(f.path), kKey).systemScoresSince(0); }
    std::fprintf(stderr, "building %lld days of history...\n", static_cast<long long>(f.days));
    {
        // The block closes the filling connection before the two measured ones open.
        Raw raw(f.path, kKey, {.walJournal = true});
        // The callback ignores the day: application 7 gets 607 on each day it is asked for.
        buildHistory(raw, f.now, f.days, [](int app, int64_t) -> int64_t { return 600 + app; });
    }
    f.db = std::make_unique<EncryptedAppAwareDB>(platform::utf8ToUtf16(f.path), kKey);
    f.db->isOpen();
    f.raw = std::make_unique<Raw>(f.path, kKey, RawSqliteOptions{.walJournal = true});
}

void tearDown() {
    // Both connections close before their folder is deleted. The error code keeps a failed removal
    // from throwing out of main.
    Fixture& f = fixture();
    f.db.reset();
    f.raw.reset();
    std::error_code ignored;
    std::filesystem::remove_all(f.folder, ignored);
}

// The floor: the statements the database runs, with the same in-memory work.

std::vector<SystemScoreModel> floorScores(const char* sql, int64_t a, int64_t b, bool two) {
    Stmt s(fixture().raw->db, sql);
    s.i64(1, a);
    // The flag says whether the statement has a second placeholder; without it b is ignored. The
    // statement must select id, timestamp, score and warn in that order, because the rows are
    // filled by position.
    if (two) s.i64(2, b);
    std::vector<SystemScoreModel> rows;
    while (s.step()) rows.push_back({s.col(0), s.col(1), static_cast<int>(s.col(2)), static_cast<int>(s.col(3))});
    return rows;
}

// The rows are added up here and not by a GROUP BY, so the floor also pays for fetching each row
// and for the map. Two rows of 600 and 605 for one application become 1205, and an application
// without rows has no entry.
std::map<std::string, int64_t> floorUsageSince(int64_t from) {
    Stmt s(fixture().raw->db,
           "SELECT \"id\", \"app_id\", \"timestamp\", \"duration\" FROM \"app_usage_time\" WHERE \"timestamp\" >= ?");
    s.i64(1, from);
    std::map<std::string, int64_t> sums;
    while (s.step()) sums[s.str(1)] += s.col(3);
    return sums;
}

// Counts exception rows per application. When bounded, the range is half open: a row exactly at
// end is left out. Otherwise end is ignored and newer rows count as well.
std::map<std::string, int64_t> floorAppCounts(int64_t from, int64_t end, bool bounded) {
    Stmt s(fixture().raw->db,
           bounded ? "SELECT \"id\", \"subject\", \"subject_type\", \"timestamp\", \"exception_type\", "
                     "\"exception_value\" FROM \"exception_record\" WHERE \"subject_type\" = ? AND \"timestamp\" "
                     ">= ? AND \"timestamp\" < ?"
                   : "SELECT \"id\", \"subject\", \"subject_type\", \"timestamp\", \"exception_type\", "
                     "\"exception_value\" FROM \"exception_record\" WHERE \"subject_type\" = ? AND \"timestamp\" "
                     ">= ?");
    // Subject type 2 marks rows about an application and 1 those about the system, as the rows
    // written by the cycle benchmarks show.
    s.i64(1, 2).i64(2, from);
    if (bounded) s.i64(3, end);
    std::map<std::string, int64_t> counts;
    while (s.step()) counts[s.str(1)] += 1;
    return counts;
}

// The result has three slots whatever the rows hold, so a range without exceptions gives three
// zeros. The bounds work as in floorAppCounts.
std::vector<int> floorSystemCounts(int64_t from, int64_t end, bool bounded) {
    Stmt s(fixture().raw->db,
           bounded ? "SELECT \"id\", \"subject\", \"subject_type\", \"timestamp\", \"exception_type\", "
                     "\"exception_value\" FROM \"exception_record\" WHERE \"subject_type\" = ? AND \"timestamp\" "
                     ">= ? AND \"timestamp\" < ?"
                   : "SELECT \"id\", \"subject\", \"subject_type\", \"timestamp\", \"exception_type\", "
                     "\"exception_value\" FROM \"exception_record\" WHERE \"subject_type\" = ? AND \"timestamp\" "
                     ">= ?");
    s.i64(1, 1).i64(2, from);
    if (bounded) s.i64(3, end);
    std::vector<int> counts(3, 0);
    while (s.step()) {
        const int64_t type = s.col(4);
        // Types 1 to 3 go to slots 0 to 2, so type 3 raises counts[2]. The check keeps another
        // type from writing outside the vector.
        if (type >= 1 && type <= 3) ++counts[static_cast<size_t>(type - 1)];
    }
    return counts;
}

// Registers each reader as a pair, /db and /floor, over the same range. Nothing runs yet; the
// bodies are called later from RunSpecifiedBenchmarks, so they copy app and now, which are locals
// here, and refer to the database, which the fixture keeps alive.
void registerReaders() {
    const Fixture& f = fixture();
    const int64_t now = f.now;
    const std::string app = appName(7);
    auto reader = [](const std::string& name, auto body) {
        benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
            // Passing the result on keeps the compiler from dropping the call. Building and
            // destroying the returned container is part of the time.
            for (auto _ : state) benchmark::DoNotOptimize(body());
        })->Unit(benchmark::kMicrosecond);
    };
    auto& db = *fixture().db;

    reader("systemScoresSince/1day/db", [&db, now] { return db.systemScoresSince(now - kDay); });
    reader("systemScoresSince/1day/floor", [now] {
        return floorScores(
            "SELECT \"id\", \"timestamp\", \"score\", \"warn\" FROM \"system_score\" WHERE "
            "\"timestamp\" >= ?",
            now - kDay, 0, false);
    });
    // The database method takes a start and a length, the floor a start and an end: seven days
    // back plus one day of length is six days back, and that end is excluded.
    reader("systemScoresIn/1day/db", [&db, now] { return db.systemScoresIn(now - 7 * kDay, kDay); });
    reader("systemScoresIn/1day/floor", [now] {
        return floorScores(
            "SELECT \"id\", \"timestamp\", \"score\", \"warn\" FROM \"system_score\" WHERE "
            "\"timestamp\" >= ? AND \"timestamp\" < ?",
            now - 7 * kDay, now - 6 * kDay, true);
    });
    reader("totalUsageTime/db", [&db, app] { return db.totalUsageTime(app); });
    // Adds up the rows one by one instead of asking SQLite for SUM, and gives 0 for an application
    // without rows.
    reader("totalUsageTime/floor", [app] {
        Stmt s(fixture().raw->db,
               "SELECT \"id\", \"app_id\", \"timestamp\", \"duration\" FROM \"app_usage_time\" "
               "WHERE \"app_id\" = ?");
        s.text(1, app);
        int64_t total = 0;
        while (s.step()) total += s.col(3);
        return total;
    });
    reader("usageTimeByAppForDays/30/db", [&db] { return db.usageTimeByAppForDays(30); });
    // The ForDays methods take only a number of days, so their floors work out the start from the
    // clock on each call and not from the fixed now.
    reader("usageTimeByAppForDays/30/floor", [] { return floorUsageSince(nowMillis() - 30 * kDay); });
    reader("usageTimeByAppSince/7days/db", [&db, now] { return db.usageTimeByAppSince(now - 7 * kDay); });
    reader("usageTimeByAppSince/7days/floor", [now] { return floorUsageSince(now - 7 * kDay); });
    reader("appExceptionCountsForDays/7/db", [&db] { return db.appExceptionCountsForDays(7); });
    reader("appExceptionCountsForDays/7/floor", [] { return floorAppCounts(nowMillis() - 7 * kDay, 0, false); });
    reader("appExceptionCountsIn/7days/db", [&db, now] { return db.appExceptionCountsIn(now - 7 * kDay, 7 * kDay); });
    reader("appExceptionCountsIn/7days/floor", [now] { return floorAppCounts(now - 7 * kDay, now, true); });
    reader("appExceptionCount/30days/db",
           [&db, app, now] { return db.appExceptionCount(app, 1, now - 30 * kDay, 30 * kDay); });
    // Rows are stepped through and counted here, not with COUNT(*). The bound 2 is the subject
    // type and the 1 after it the exception type, the same 1 that the database method gets.
    reader("appExceptionCount/30days/floor", [app, now] {
        Stmt s(fixture().raw->db,
               "SELECT \"id\", \"subject\", \"subject_type\", \"timestamp\", \"exception_type\", \"exception_value\" "
               "FROM \"exception_record\" WHERE \"subject\" = ? AND \"subject_type\" = ? AND \"exception_type\" = ? "
               "AND \"timestamp\" >= ? AND \"timestamp\" < ?");
        s.text(1, app).i64(2, 2).i64(3, 1).i64(4, now - 30 * kDay).i64(5, now);
        int count = 0;
        while (s.step()) ++count;
        return count;
    });
    reader("systemExceptionCountsForDays/30/db", [&db] { return db.systemExceptionCountsForDays(30); });
    reader("systemExceptionCountsForDays/30/floor",
           [] { return floorSystemCounts(nowMillis() - 30 * kDay, 0, false); });
    reader("systemExceptionCountsIn/30days/db",
           [&db, now] { return db.systemExceptionCountsIn(now - 30 * kDay, 30 * kDay); });
    reader("systemExceptionCountsIn/30days/floor", [now] { return floorSystemCounts(now - 30 * kDay, now, true); });
    reader("appRecordsIn/1day/db", [&db, app, now] { return db.appRecordsIn(app, now - kDay, kDay); });
    // Unlike the exception and score ranges, this one includes its upper end: a record stamped
    // exactly now is returned.
    reader("appRecordsIn/1day/floor", [app, now] {
        Stmt s(fixture().raw->db,
               "SELECT \"id\", \"appid\", \"cpu\", \"io\", \"memory\", \"timestamp\", \"exception_type\" FROM "
               "\"app_record\" WHERE \"appid\" = ? AND \"timestamp\" >= ? AND \"timestamp\" <= ?");
        s.text(1, app).i64(2, now - kDay).i64(3, now);
        std::vector<AppDiagnosticModel> rows;
        // The model's order differs from the columns': the timestamp, column 5, comes third, ahead
        // of cpu, io and memory. A change to the SELECT list has to be matched here.
        while (s.step())
            rows.push_back({s.col(0), s.str(1), s.col(5), static_cast<int>(s.col(2)), static_cast<int>(s.col(3)),
                            static_cast<int>(s.col(4)), static_cast<int>(s.col(6))});
        return rows;
    });
    reader("procRunsOverlapping/7days/db",
           [&db, app, now] { return db.procRunsOverlapping(app, now - 7 * kDay, 7 * kDay); });
    // Finds runs that overlap the range, so the end of the range is bound to create_time and its
    // start to end_time. A run that began a month ago and ended yesterday matches. The last model
    // field has no column and is set to false.
    reader("procRunsOverlapping/7days/floor", [app, now] {
        Stmt s(fixture().raw->db,
               "SELECT \"id\", \"appid\", \"create_time\", \"end_time\" FROM \"proc_run\" WHERE "
               "\"appid\" = ? AND \"create_time\" <= ? AND \"end_time\" >= ?");
        s.text(1, app).i64(2, now).i64(3, now - 7 * kDay);
        std::vector<ProcRunModel> rows;
        while (s.step()) rows.push_back({s.col(0), s.str(1), s.col(2), s.col(3), false});
        return rows;
    });
}

// One monitoring cycle: 20 diagnostics, 20 run upserts, 20 usage upserts, the
// score and three exceptions.
void cycleThroughDatabase(benchmark::State& state) {
    auto& db = *fixture().db;
    // Each iteration moves one minute further past the history, as the next monitoring cycle
    // would.
    int64_t t = fixture().now;
    // Rounded down to the start of the UTC day and then left alone, even when t passes midnight.
    // Runs and usage are keyed by it, so after the first cycle the same rows are hit again.
    const int64_t day = t - t % kDay;
    for (auto _ : state) {
        t += kMinute;
        std::vector<AppDiagnosticModel> records;
        std::vector<ProcRunModel> runs;
        for (int a = 0; a < kApps; ++a) {
            records.push_back({0, appName(a), t, 10, 1, 5, 0});
            // The run keeps day as its start while its end moves on to t, so a repeated save
            // concerns the same run with a later end.
            runs.push_back({0, appName(a), day, t, false});
        }
        db.insertAppRecords(records);
        db.saveProcRuns(runs);
        for (int a = 0; a < kApps; ++a) db.addUsageTime(appName(a), day);
        db.insertSystemScore({0, t, 80, 1});
        db.insertExceptionRecords(
            {{0, appName(1), 2, t, 1, 95}, {0, appName(2), 2, t, 2, 95}, {0, "system", 1, t, 3, 95}});
    }
}

// Writes the same cycle by hand with the same grouping into transactions: one for the records, one
// for the runs, one implicit one for each usage row and for the score, and one for the exceptions.
// With 20 applications that makes 1 + 1 + 20 + 1 + 1 = 24 commits.
void cycleThroughFloor(benchmark::State& state) {
    sqlite3* raw = fixture().raw->db;
    auto exec = [raw](const char* sql) { sqlite3_exec(raw, sql, nullptr, nullptr, nullptr); };
    // Starting 1000 days ahead keeps these rows apart from those of cycleThroughDatabase, which
    // would need 1,440,000 one-minute cycles to get there. The lookups below therefore find only
    // rows this function wrote.
    int64_t t = fixture().now + 1000 * kDay;
    const int64_t day = t - t % kDay;
    for (auto _ : state) {
        t += kMinute;
        exec("BEGIN TRANSACTION");
        {
            // The block ends the statement's life before the COMMIT.
            Stmt insert(raw,
                        "INSERT INTO \"app_record\" (\"appid\", \"cpu\", \"io\", \"memory\", \"timestamp\", "
                        "\"exception_type\") VALUES (?, ?, ?, ?, ?, ?)");
            for (int a = 0; a < kApps; ++a)
                insert.text(1, appName(a)).i64(2, 10).i64(3, 1).i64(4, 5).i64(5, t).i64(6, 0).run();
        }
        exec("COMMIT");
        exec("BEGIN TRANSACTION");
        {
            // An upsert in two steps: look up the run by application and start, then update it by
            // id or insert it. The three statements are prepared once and reused for all
            // applications.
            Stmt find(raw,
                      "SELECT \"id\", \"appid\", \"create_time\", \"end_time\" FROM \"proc_run\" WHERE \"appid\" = ? "
                      "AND \"create_time\" = ?");
            Stmt insert(raw, "INSERT INTO \"proc_run\" (\"appid\", \"create_time\", \"end_time\") VALUES (?, ?, ?)");
            Stmt update(
                raw, "UPDATE \"proc_run\" SET \"appid\" = ?, \"create_time\" = ?, \"end_time\" = ? WHERE \"id\" = ?");
            for (int a = 0; a < kApps; ++a) {
                find.text(1, appName(a)).i64(2, day);
                if (find.step()) {
                    const int64_t id = find.col(0);
                    // The id is read first because a reset discards the current row. The reset
                    // ends the read before the table is written, and SQLite accepts new bindings
                    // for the next application only on a statement that has been reset.
                    sqlite3_reset(find.s);
                    update.text(1, appName(a)).i64(2, day).i64(3, t).i64(4, id).run();
                } else {
                    sqlite3_reset(find.s);
                    insert.text(1, appName(a)).i64(2, day).i64(3, t).run();
                }
            }
        }
        exec("COMMIT");
        // No BEGIN here, so each application's write commits on its own, and the lookup is
        // prepared anew each time.
        for (int a = 0; a < kApps; ++a) {
            Stmt find(raw,
                      "SELECT \"id\", \"app_id\", \"timestamp\", \"duration\" FROM \"app_usage_time\" WHERE "
                      "\"app_id\" = ? AND \"timestamp\" = ?");
            find.text(1, appName(a)).i64(2, day);
            if (find.step()) {
                Stmt update(raw,
                            "UPDATE \"app_usage_time\" SET \"app_id\" = ?, \"timestamp\" = ?, \"duration\" = ? "
                            "WHERE \"id\" = ?");
                // The lookup still stands on its row, since the new duration and the id are both
                // read from it. A row starts at 1 when inserted and gains 1 per cycle, so after
                // three cycles it holds 3.
                update.text(1, appName(a)).i64(2, day).i64(3, find.col(3) + 1).i64(4, find.col(0)).run();
            } else {
                Stmt insert(
                    raw, "INSERT INTO \"app_usage_time\" (\"app_id\", \"timestamp\", \"duration\") VALUES (?, ?, ?)");
                insert.text(1, appName(a)).i64(2, day).i64(3, 1).run();
            }
        }
        {
            Stmt score(raw, "INSERT INTO \"system_score\" (\"timestamp\", \"score\", \"warn\") VALUES (?, ?, ?)");
            score.i64(1, t).i64(2, 80).i64(3, 1).run();
        }
        exec("BEGIN TRANSACTION");
        {
            // One prepared statement serves all three rows: two about applications, with types 1
            // and 2, and one about the system, with type 3.
            Stmt insert(raw,
                        "INSERT INTO \"exception_record\" (\"subject\", \"subject_type\", \"timestamp\", "
                        "\"exception_type\", \"exception_value\") VALUES (?, ?, ?, ?, ?)");
            insert.text(1, appName(1)).i64(2, 2).i64(3, t).i64(4, 1).i64(5, 95).run();
            insert.text(1, appName(2)).i64(2, 2).i64(3, t).i64(4, 2).i64(5, 95).run();
            insert.text(1, "system").i64(2, 1).i64(3, t).i64(4, 3).i64(5, 95).run();
        }
        exec("COMMIT");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Checked before setUp, so a mistyped flag ends the program before a history is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        setUp();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_storage: %s\n", error.what());
        return 1;
    }
    // Benchmarks run in the order they are registered by default, so the readers come before the
    // cycle writes. Those add rows later than now, which the readers without an upper bound would
    // pick up.
    registerReaders();
    benchmark::RegisterBenchmark("cycleWrites/db", cycleThroughDatabase)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cycleWrites/floor", cycleThroughFloor)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only after the last benchmark, because the registered bodies still refer to the database.
    tearDown();
    return 0;
}
