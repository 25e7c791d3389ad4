// lxsuite report as a user runs it: the real program, over the benchmarks'
// history (one cycle a minute for 20 catalogued applications), writing the
// page and, separately, the CSV files. Wall time of the whole process.
//
// LXAW_BENCH_DAYS: days of history (default 30; 365 is the one-year history).
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lxappaware/query.h>
#include <nlohmann/json.hpp>

#include "common/module_set.h"
#include "history_builder.h"
#include "storage/database_key.h"
#include "suite_fixture.h"
#include "util/clock.h"

// Handed to posix_spawn so that the child inherits this process's environment, including the
// LXSUITE_LOCK_DIR that setUp sets.
extern char** environ;

using namespace lxbench;

namespace {

// The home, the database key, the session, the file path and the --user argument all use this
// name. They must agree, or the report would not read the history built here.
constexpr const char* kAccount = "bench";

// Empty until setUp fills it, so paths can be asked of it only after that.
std::unique_ptr<lxtest::SuiteHome>& home() {
    static std::unique_ptr<lxtest::SuiteHome> h;
    return h;
}

void setUp() {
    std::string error;
    if (!lxsuite::loadSuiteModules(lxtest::buildModuleDir(), error)) throw std::runtime_error(error);
    home() = std::make_unique<lxtest::SuiteHome>(kAccount);
    auto& h = *home();
    ::setenv("LXSUITE_LOCK_DIR", h.path().c_str(), 1);
    nlohmann::json apps = nlohmann::json::array();
    for (int a = 0; a < kApps; ++a)
        apps.push_back({{"id", appName(a)},
                        {"displayName", "Application " + std::to_string(a)},
                        {"executables", {"/opt/bench/bin/" + appName(a)}}});
    h.writeCatalog(nlohmann::json{{"applications", apps}}.dump());
    h.writeEncryptedConfig(
        "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling><SystemPerf/></ApplicationAware>");
    const int64_t days = envDays();
    auto key = lxappaware::makeDatabaseKey(kAccount);
    if (!key) throw std::runtime_error("no database key");
    // The session's first read creates the file and its schema.
    auto session = LX::RefPtr<lxappaware::PerformanceEx>::adopt(openQuerySessionEx(kAccount));
    LX::RefPtr<lxappaware::SystemScoreArray>::adopt(session->getSystemScores(0));
    std::fprintf(stderr, "building %lld days of history...\n", static_cast<long long>(days));
    // A local connection: it is closed when setUp returns, before the first lxsuite process
    // starts.
    RawSqlite raw(h.file(std::string("Documents/") + kAccount + "/appaware/appaware.dat"), *key);
    // The last argument gives a value per application and day: it grows by 7 per application and
    // repeats every five days. Application 3 on day 8 gets 600 + 21 + 3 = 624.
    buildHistory(raw, lxappaware::nowMillis(), days,
                 [](int app, int64_t day) -> int64_t { return 600 + app * 7 + day % 5; });
}

// Returns the exit code of the program, or -1 when it could not be started, could not be waited
// for or did not exit normally. The arguments are taken by value because argv needs writable
// strings that stay alive through the spawn.
int runLxsuite(std::vector<std::string> args) {
    std::string program = lxtest::buildBinDir() + "/lxsuite";
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void report(benchmark::State& state, const std::vector<std::string>& args) {
    // The same envDays as in setUp, so the report is asked for as many days as were built.
    std::vector<std::string> full{"report", "--user", kAccount, "--days", std::to_string(envDays())};
    full.insert(full.end(), args.begin(), args.end());
    for (auto _ : state)
        if (runLxsuite(full) != 0) state.SkipWithError("lxsuite report failed");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        setUp();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    const std::string page = home()->file("report.html");
    const std::string csv = home()->file("csv");
    // The work happens in a child process, whose CPU time is not that of the benchmark thread,
    // hence real time. Three fixed iterations keep the library from choosing a count itself.
    benchmark::RegisterBenchmark("report/page", report, std::vector<std::string>{"-o", page})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("report/csv", report, std::vector<std::string>{"--csv", csv})
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code file_size does not throw. If a filter left out report/page there is no
    // file, and the size printed is the largest unsigned value. It has to be read before the home
    // is released.
    std::error_code ec;
    std::fprintf(stderr, "page: %llu bytes\n", static_cast<unsigned long long>(std::filesystem::file_size(page, ec)));
    home().reset();
    return 0;
}
