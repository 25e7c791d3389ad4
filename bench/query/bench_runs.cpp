// getProcRunData over the last 7 days on a month and on a year of runs, each
// beside the same statement straight through the SQLite API (the floor).
// Only "proc_run" is filled: 20 applications with four one-hour runs a day,
// and one run that started at the beginning of the history and still goes
// on, so the result always holds a run that started long before the range.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lxappaware/query.h>

#include "common/module_set.h"
#include "history_builder.h"
#include "raw_statement.h"
#include "storage/database_key.h"
#include "suite_fixture.h"
#include "util/clock.h"

using namespace lxappaware;
using namespace lxbench;

namespace {

// One seeded account. The session and the raw connection read the same database file, so both
// benchmarks of a pair search the same rows. The registered benchmarks keep references to these
// elements, so the vector that holds them must not grow or be cleared until they have run.
struct History {
    std::string account;
    int64_t days = 0;
    LX::RefPtr<PerformanceEx> session;
    std::unique_ptr<RawSqlite> raw;
};

// Members are destroyed in reverse order, so even without tearDown the histories, with their open
// connections, go before the home that holds their files.
struct Fixture {
    std::unique_ptr<lxtest::SuiteHome> home;
    int64_t now = 0;
    std::vector<History> histories;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One transaction covers the whole fill, so SQLite does not commit per row: 30 days make 30 * 20 *
// 4 = 2,400 hourly runs, 365 days make 29,200, plus the long one.
void buildRuns(RawSqlite& raw, int64_t now, int64_t days) {
    const int64_t start = now - days * kDay;
    raw.exec("BEGIN");
    RawStatement run(raw.db, "INSERT INTO proc_run (appid, create_time, end_time) VALUES (?, ?, ?)");
    for (int64_t d = 0; d < days; ++d) {
        for (int a = 0; a < kApps; ++a) {
            for (int r = 0; r < 4; ++r) {
                // Runs begin 0, 6, 12 and 18 hours into each day and last an hour. The last one
                // ends 19 hours into the final day, so no hourly run reaches past now.
                const int64_t begin = start + d * kDay + r * 6 * 3'600'000LL;
                run.text(1, appName(a)).i64(2, begin).i64(3, begin + 3'600'000LL).run();
            }
        }
    }
    // Application 3 is the one registerAll queries. Starting one millisecond before the history
    // keeps this run's create_time apart from that application's first hourly run.
    run.text(1, appName(3)).i64(2, start - 1).i64(3, now).run();
    raw.exec("COMMIT");
}

void setUp() {
    Fixture& f = fixture();
    std::string error;
    if (!lxsuite::loadSuiteModules(lxtest::buildModuleDir(), error)) throw std::runtime_error(error);
    f.home = std::make_unique<lxtest::SuiteHome>("month");
    ::setenv("LXSUITE_LOCK_DIR", f.home->path().c_str(), 1);
    // Taken once, so the seeded rows and the queried range line up exactly.
    f.now = nowMillis();
    for (const auto& [account, days] : {std::pair<std::string, int64_t>{"month", 30}, {"year", 365}}) {
        History h;
        h.account = account;
        h.days = days;
        const auto key = makeDatabaseKey(account);
        if (!key) throw std::runtime_error("no database key");
        // The session's first read creates the file and its schema.
        h.session = LX::RefPtr<PerformanceEx>::adopt(openQuerySessionEx(account.c_str()));
        LX::RefPtr<SystemScoreArray>::adopt(h.session->getSystemScores(0));
        const std::string path = f.home->file("Documents/" + account + "/appaware/appaware.dat");
        {
            // The filling connection lives only in this block and is gone before the one to be
            // measured opens.
            RawSqlite raw(path, *key);
            buildRuns(raw, f.now, days);
        }
        h.raw = std::make_unique<RawSqlite>(path, *key);
        f.histories.push_back(std::move(h));
    }
}

void tearDown() {
    Fixture& f = fixture();
    f.histories.clear();
    f.home.reset();
}

// A run matches when it overlaps the range, both ends included. For application 3 over seven days
// that is 7 * 4 = 28 hourly runs plus the long one, 29 rows in either history, so the month and
// the year differ in table size and not in result size.
size_t floorRuns(RawSqlite& raw, const std::string& app, int64_t from, int64_t end) {
    RawStatement s(raw.db,
                   "SELECT id, appid, create_time, end_time FROM proc_run "
                   "WHERE appid = ? AND create_time <= ? AND end_time >= ?");
    s.text(1, app).i64(2, end).i64(3, from);
    size_t rows = 0;
    while (s.step()) ++rows;
    return rows;
}

void registerAll() {
    const std::string app = appName(3);
    const int64_t now = fixture().now;
    for (History& h : fixture().histories) {
        const std::string days = std::to_string(h.days) + "days";
        benchmark::RegisterBenchmark(("getProcRunData/last7days/" + days + "/session").c_str(),
                                     [&h, app, now](benchmark::State& state) {
                                         for (auto _ : state) {
                                             // The session takes a start and a length where
                                             // floorRuns takes a start and an end. Adopting the
                                             // array releases it within the iteration, so its
                                             // release is timed too.
                                             auto runs = LX::RefPtr<ProcRunDataArray>::adopt(
                                                 h.session->getProcRunData(app.c_str(), now - 7 * kDay, 7 * kDay));
                                             benchmark::DoNotOptimize(runs->getCount());
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("getProcRunData/last7days/" + days + "/floor").c_str(),
                                     [&h, app, now](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(floorRuns(*h.raw, app, now - 7 * kDay, now));
                                     })
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        setUp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_runs: %s\n", e.what());
        return 1;
    }
    // Registration reads the histories and now, so it has to follow setUp.
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}
