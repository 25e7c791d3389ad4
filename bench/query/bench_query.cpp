// Every query operation through an exported session, beside the same SQL run
// straight through the SQLite API on the same file with the same in-memory
// work (the floor). The session figures include result objects and, for the
// named lists, the catalogue lookups of the real lxcatalog module.
//
// LXAW_BENCH_DAYS: days of history at one cycle per minute for 20 catalogued
// applications (default 30; 365 is the one-year history).
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lxappaware/query.h>
#include <nlohmann/json.hpp>

#include "common/module_set.h"
#include "history_builder.h"
#include "raw_statement.h"
#include "storage/database_key.h"
#include "storage/models.h"
#include "suite_fixture.h"
#include "util/clock.h"

using namespace lxappaware;
using namespace lxbench;

namespace {

// Names the suite home, the database folder, the key and the session alike; these must agree for
// both sides to open the same file.
constexpr const char* kAccount = "bench";

// Short names: the floor code below reads best with them.
using Raw = RawSqlite;
using Stmt = RawStatement;

// State shared by the benchmark bodies, filled by setUp and emptied by tearDown. `session` and
// `raw` are two separate connections to one file, both kept open throughout, so that opening and
// key derivation stay out of the figures.
struct Fixture {
    std::unique_ptr<lxtest::SuiteHome> home;
    std::string path;
    std::string key;
    int64_t now = 0;
    int64_t days = 0;
    LX::RefPtr<PerformanceEx> session;
    std::unique_ptr<Raw> raw;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Needs `f.home` to be set. The identifiers come from appName, as in buildHistory, so that names
// in the history can be found in the catalogue. All applications share one install folder.
void writeCatalog(const Fixture& f) {
    const std::string install = f.home->file("apps");
    std::filesystem::create_directories(install);
    // Gives the folder-size work one 4096-byte file to find.
    std::ofstream(install + "/program") << std::string(4096, 'p');
    nlohmann::json apps = nlohmann::json::array();
    for (int a = 0; a < kApps; ++a) {
        apps.push_back({{"id", appName(a)},
                        {"displayName", "Application " + std::to_string(a)},
                        {"displayIcon", "/usr/share/icons/" + appName(a) + ".png"},
                        {"publisher", "Bench"},
                        {"installLocation", install},
                        {"dataFolders", {"%appdata%/" + appName(a)}},
                        {"executables", {"/opt/bench/bin/" + appName(a)}}});
    }
    f.home->writeCatalog(nlohmann::json{{"applications", apps}}.dump());
}

// The order matters: the home comes before the paths and the catalogue inside it, and the session
// must create the database before a raw connection opens it, because RawSqlite does not create
// files.
void setUp() {
    Fixture& f = fixture();
    std::string error;
    if (!lxsuite::loadSuiteModules(lxtest::buildModuleDir(), error)) throw std::runtime_error(error);
    f.home = std::make_unique<lxtest::SuiteHome>(kAccount);
    ::setenv("LXSUITE_LOCK_DIR", f.home->path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", f.home->file("xdg").c_str(), 1);
    f.days = envDays();
    // Taken once, so the history's end and the fixed ranges in registerAll refer to the same
    // moment.
    f.now = nowMillis();
    f.path = f.home->file(std::string("Documents/") + kAccount + "/appaware/appaware.dat");
    auto key = makeDatabaseKey(kAccount);
    if (!key) throw std::runtime_error("no database key");
    f.key = *key;
    writeCatalog(f);
    // The session's first read creates the file and its schema.
    f.session = LX::RefPtr<PerformanceEx>::adopt(openQuerySessionEx(kAccount));
    LX::RefPtr<SystemScoreArray>::adopt(f.session->getSystemScores(0));
    std::fprintf(stderr, "building %lld days of history...\n", static_cast<long long>(f.days));
    {
        // The scope closes the writing connection before the one used for measuring is opened.
        Raw raw(f.path, f.key);
        buildHistory(raw, f.now, f.days, [](int app, int64_t day) -> int64_t { return 600 + app * 7 + day % 5; });
    }
    f.raw = std::make_unique<Raw>(f.path, f.key);
}

// Both connections are closed before the home that contains their file is given up.
void tearDown() {
    Fixture& f = fixture();
    f.session.reset();
    f.raw.reset();
    f.home.reset();
}

// ---- the floor: the readers' statements and their in-memory work ----------

constexpr const char* kExceptionColumns =
    "SELECT id, subject, subject_type, timestamp, exception_type, exception_value "
    "FROM exception_record ";

// An `end` of 0 means no upper bound, and the statement then has no second parameter to bind.
// Otherwise the range takes in `from` and leaves out `end`. The statement is prepared on each
// call, so that cost belongs to the floor.
std::vector<SystemScoreModel> floorScores(int64_t from, int64_t end) {
    Stmt s(fixture().raw->db, end ? "SELECT id, timestamp, score, warn FROM system_score "
                                    "WHERE timestamp >= ? AND timestamp < ?"
                                  : "SELECT id, timestamp, score, warn FROM system_score "
                                    "WHERE timestamp >= ?");
    s.i64(1, from);
    if (end) s.i64(2, end);
    std::vector<SystemScoreModel> rows;
    while (s.step()) rows.push_back({s.col(0), s.col(1), static_cast<int>(s.col(2)), static_cast<int>(s.col(3))});
    return rows;
}

// The sums are formed here from single rows, not by SQL, so the figure includes fetching each row
// and a map lookup for it.
std::map<std::string, int64_t> floorUsageSince(int64_t from) {
    Stmt s(fixture().raw->db, "SELECT id, app_id, timestamp, duration FROM app_usage_time WHERE timestamp >= ?");
    s.i64(1, from);
    std::map<std::string, int64_t> sums;
    while (s.step()) sums[s.str(1)] += s.col(3);
    return sums;
}

std::map<std::string, int32_t> floorAppCounts(int64_t from, int64_t end) {
    const std::string sql =
        std::string(kExceptionColumns) + (end ? "WHERE subject_type = ? AND timestamp >= ? AND timestamp < ?"
                                              : "WHERE subject_type = ? AND timestamp >= ?");
    Stmt s(fixture().raw->db, sql.c_str());
    // Subject type 2 is what buildHistory writes for applications; 1 marks the rows of the system.
    s.i64(1, 2).i64(2, from);
    if (end) s.i64(3, end);
    std::map<std::string, int32_t> counts;
    while (s.step()) counts[s.str(1)] += 1;
    return counts;
}

// Returns three counters for the exception types 1 to 3, with zeros for types that do not occur.
std::vector<int> floorSystemCounts(int64_t from, int64_t end) {
    const std::string sql =
        std::string(kExceptionColumns) + (end ? "WHERE subject_type = ? AND timestamp >= ? AND timestamp < ?"
                                              : "WHERE subject_type = ? AND timestamp >= ?");
    Stmt s(fixture().raw->db, sql.c_str());
    s.i64(1, 1).i64(2, from);
    if (end) s.i64(3, end);
    std::vector<int> counts(3, 0);
    while (s.step()) {
        const int64_t type = s.col(4);
        // Type 1 goes to slot 0 and type 3 to slot 2. The check also guards the index against
        // values outside the vector.
        if (type >= 1 && type <= 3) ++counts[static_cast<size_t>(type - 1)];
    }
    return counts;
}

// The map delivers entries in identifier order and the stable sort keeps that order among equal
// values. With a = 5, b = 9, c = 5 and a limit of 2 the result is b, a. A limit of 0 keeps all
// entries.
template <class Value>
std::vector<std::pair<std::string, Value>> floorTop(const std::map<std::string, Value>& totals, size_t limit) {
    std::vector<std::pair<std::string, Value>> entries(totals.begin(), totals.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (limit && entries.size() > limit) entries.resize(limit);
    return entries;
}

// Covers the whole history. For app-07 and 30 days the daily durations run from 649 to 653, and
// the total is 30 * 649 + 60 = 19,530.
int64_t floorTotalUsage(const std::string& app) {
    Stmt s(fixture().raw->db, "SELECT id, app_id, timestamp, duration FROM app_usage_time WHERE app_id = ?");
    s.text(1, app);
    int64_t total = 0;
    while (s.step()) total += s.col(3);
    return total;
}

// Steps through the matching rows and counts them here, where a SQL count would skip the work of
// returning them. `end` is always bound, so 0 does not mean an open range as it does in
// floorScores.
int floorTypeCount(const std::string& app, int type, int64_t from, int64_t end) {
    const std::string sql = std::string(kExceptionColumns) +
                            "WHERE subject = ? AND subject_type = ? AND exception_type = ? "
                            "AND timestamp >= ? AND timestamp < ?";
    Stmt s(fixture().raw->db, sql.c_str());
    s.text(1, app).i64(2, 2).i64(3, type).i64(4, from).i64(5, end);
    int count = 0;
    while (s.step()) ++count;
    return count;
}

// Unlike the other ranges this one includes its upper end. The last cycle lies a minute before
// `now`, so a day ending at `now` still gives 1440 rows.
std::vector<AppDiagnosticModel> floorDiagnostics(const std::string& app, int64_t from, int64_t to) {
    Stmt s(fixture().raw->db,
           "SELECT id, appid, cpu, io, memory, timestamp, exception_type FROM app_record "
           "WHERE appid = ? AND timestamp >= ? AND timestamp <= ?");
    s.text(1, app).i64(2, from).i64(3, to);
    std::vector<AppDiagnosticModel> rows;
    // The model takes the timestamp before the measurements, so column 5 comes ahead of columns 2
    // to 4.
    while (s.step())
        rows.push_back({s.col(0), s.str(1), s.col(5), static_cast<int>(s.col(2)), static_cast<int>(s.col(3)),
                        static_cast<int>(s.col(4)), static_cast<int>(s.col(6))});
    return rows;
}

// Selects runs that overlap the range, not just those inside it: a run must begin by `end` and
// finish no earlier than `from`. Hence `end` is bound before `from`. Seven full days at four runs
// a day give 28 rows.
std::vector<ProcRunModel> floorRuns(const std::string& app, int64_t from, int64_t end) {
    Stmt s(fixture().raw->db,
           "SELECT id, appid, create_time, end_time FROM proc_run "
           "WHERE appid = ? AND create_time <= ? AND end_time >= ?");
    s.text(1, app).i64(2, end).i64(3, from);
    std::vector<ProcRunModel> rows;
    while (s.step()) rows.push_back({s.col(0), s.str(1), s.col(2), s.col(3), false});
    return rows;
}

// The folder work getAppUsageTime does beside its read: the size of the
// install and data folders and the install folder's creation time.
int64_t floorFootprint(const std::string& app) {
    namespace fs = std::filesystem;
    const Fixture& f = fixture();
    int64_t bytes = 0;
    // Collects errors in place of exceptions, so a folder that does not exist adds nothing and the
    // loop moves on.
    std::error_code ec;
    for (const std::string& folder : {f.home->file("apps"), f.home->file("xdg/" + app)}) {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) bytes += static_cast<int64_t>(it->file_size(ec));
    }
    // Starts zeroed, so a failed call or a file system without creation times adds 0.
    struct statx stx {};
    ::statx(AT_FDCWD, f.home->file("apps").c_str(), 0, STATX_BTIME, &stx);
    // The sum has no meaning as a quantity; it ties both pieces of work to the returned value so
    // that neither can be optimised away.
    return bytes + stx.stx_btime.tv_sec;
}

// ---- registration ----------------------------------------------------------

template <class Body>
void reader(const std::string& name, Body body) {
    // The body is copied into the benchmark, because it runs long after the registering call has
    // returned.
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
        // DoNotOptimize keeps the compiler from dropping a result that nobody reads.
        for (auto _ : state) benchmark::DoNotOptimize(body());
    })->Unit(benchmark::kMicrosecond);
}

// A session result, released as a client would after reading its count.
template <class T>
int32_t countOf(T* result) {
    // The RefPtr takes over the result's reference and lets go of it at the end of the statement,
    // so the release is timed too.
    return LX::RefPtr<T>::adopt(result)->getCount();
}

// Pairs each session call with its floor. The bodies run after this function returns, so they copy
// `now` and `app`; `q` refers to the session object, which lives until tearDown.
void registerAll() {
    const int64_t now = fixture().now;
    const std::string app = appName(7);
    PerformanceEx& q = *fixture().session;

    reader("getSystemScores/1day/session", [&q, now] { return countOf(q.getSystemScores(now - kDay)); });
    reader("getSystemScores/1day/floor", [now] { return floorScores(now - kDay, 0); });
    reader("getAppExceptionCount/7/session", [&q] { return q.getAppExceptionCount(7); });
    // The session call is given a number of days and no start, so the floor reads the clock on
    // each run as well.
    reader("getAppExceptionCount/7/floor", [] { return floorAppCounts(nowMillis() - 7 * kDay, 0); });
    reader("getSystemExceptions/30/session", [&q] { return countOf(q.getSystemExceptions(30)); });
    reader("getSystemExceptions/30/floor", [] { return floorSystemCounts(nowMillis() - 30 * kDay, 0); });
    reader("getTopAppUsageTimes/30/session", [&q] { return countOf(q.getTopAppUsageTimes(30)); });
    // The session call has no limit argument, so the floor has to name the list length itself: 7
    // here and 4 for the exceptions.
    reader("getTopAppUsageTimes/30/floor", [] { return floorTop(floorUsageSince(nowMillis() - 30 * kDay), 7); });
    reader("getAppUsageTimes/all/session", [&q] { return countOf(q.getAppUsageTimes(0)); });
    // A start of 0 takes in all rows, and a limit of 0 leaves the sorted list uncut.
    reader("getAppUsageTimes/all/floor", [] { return floorTop(floorUsageSince(0), 0); });
    reader("getTopAppExceptions/7/session", [&q] { return countOf(q.getTopAppExceptions(7)); });
    reader("getTopAppExceptions/7/floor", [] { return floorTop(floorAppCounts(nowMillis() - 7 * kDay, 0), 4); });

    reader("getSystemScoresInRange/1day/session",
           [&q, now] { return countOf(q.getSystemScoresInRange(now - 7 * kDay, kDay)); });
    // The session takes a start and a length, the floor a start and an end: seven days ago plus
    // one day is six days ago. With fewer than 7 days of history this window is empty.
    reader("getSystemScoresInRange/1day/floor", [now] { return floorScores(now - 7 * kDay, now - 6 * kDay); });
    reader("getAppExceptionTypeCount/30days/session",
           [&q, app, now] { return q.getAppExceptionTypeCount(app.c_str(), 1, now - 30 * kDay, 30 * kDay); });
    reader("getAppExceptionTypeCount/30days/floor",
           [app, now] { return floorTypeCount(app, 1, now - 30 * kDay, now); });
    reader("getAppExceptionCountInRange/7days/session",
           [&q, now] { return q.getAppExceptionCountInRange(now - 7 * kDay, 7 * kDay); });
    reader("getAppExceptionCountInRange/7days/floor", [now] { return floorAppCounts(now - 7 * kDay, now); });
    reader("getSystemExceptionsInRange/30days/session",
           [&q, now] { return countOf(q.getSystemExceptionsInRange(now - 30 * kDay, 30 * kDay)); });
    reader("getSystemExceptionsInRange/30days/floor", [now] { return floorSystemCounts(now - 30 * kDay, now); });
    reader("getAppUsageTime/session",
           [&q, app] { return LX::RefPtr<AppUsageTime>::adopt(q.getAppUsageTime(app.c_str()))->getDiskUsage(); });
    reader("getAppUsageTime/floor", [app] { return floorTotalUsage(app); });
    // Adds the folder work to the same read, so the gap between the two floors shows what the file
    // system costs.
    reader("getAppUsageTime/floor+folders", [app] { return floorTotalUsage(app) + floorFootprint(app); });
    reader("getAppDiagnostics/1day/session",
           [&q, app, now] { return countOf(q.getAppDiagnostics(app.c_str(), now - kDay, kDay)); });
    reader("getAppDiagnostics/1day/floor", [app, now] { return floorDiagnostics(app, now - kDay, now); });
    reader("getProcRunData/7days/session",
           [&q, app, now] { return countOf(q.getProcRunData(app.c_str(), now - 7 * kDay, 7 * kDay)); });
    reader("getProcRunData/7days/floor", [app, now] { return floorRuns(app, now - 7 * kDay, now); });
}

}  // namespace

// Initialize takes the library's own options out of the arguments first. Registration has to
// follow setUp, since it reads the fixture's time and dereferences its session.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        setUp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_query: %s\n", e.what());
        return 1;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the fixture explicitly, after the last benchmark, and does not leave it to the
    // destruction of statics at exit.
    tearDown();
    return 0;
}
