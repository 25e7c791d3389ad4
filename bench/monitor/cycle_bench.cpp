// One sampling cycle (both snapshots, attribution, exceptions, storing; the
// window's sleep left out) with N processes on the machine, side by side in
// the same run with what other samplers and the bare reads of the process
// table cost on this system (bench_system_linux.cpp: top, ps and two procfs
// floors; bench_system_windows.cpp: one floor of the native calls). Half of
// the added processes are one watched application, half are programs the
// catalogue does not know, under 25 names. The measures take turns within
// each round, so that order and drift show in all of them alike. The tables
// give medians of processor time (user + system) and of wall time of the
// work measured, and the ratios to the floor.
// Pin it as a user would: taskset -c 0-2 build/tests/bin/bench_monitor
// LXAW_BENCH_SIZES (default "200 1000 5000") and LXAW_BENCH_ROUNDS (15);
// LXAW_BENCH_CYCLE_ONLY=1 runs the cycle alone, for a profiler.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "bench_system.h"
#include "monitor/perf_monitor.h"
#include "platform/process.h"
#include "sleeper_pool.h"
#include "storage/app_aware_db.h"
#include "suite_fixture.h"

namespace {

using lxappaware::PerfMonitor;

size_t listedProcesses() {
    std::vector<uint32_t> pids;
    lxappaware::platform::listProcessIds(pids);
    return pids.size();
}

// The suite home, modules and configuration shared by every run.
struct Environment {
    Environment() {
        lxtest::loadSuiteModules();
        home = std::make_unique<lxtest::SuiteHome>("bench");
        sleepers = std::make_unique<lxbench::SleeperPool>(home->file(""));
        home->writeCatalog(
            nlohmann::json{{"applications", {{{"id", "sleepers"}, {"executables", {sleepers->cataloguedImage()}}}}}}
                .dump());
        thresholds = lxappaware::Thresholds::fromText(R"(<ApplicationAware>
          <Threshold AppID="sleepers"><CPU>90</CPU><Memory>90</Memory><IO>1000</IO></Threshold>
          <SystemPerf><CPU>101</CPU><Memory>101</Memory><IO>100000</IO>
            <TieredScore><Score IO="1000">100</Score><Score IO="0">0</Score></TieredScore>
          </SystemPerf></ApplicationAware>)");
    }
    std::unique_ptr<lxtest::SuiteHome> home;
    lxappaware::Thresholds thresholds;
    std::unique_ptr<lxbench::SleeperPool> sleepers;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::vector<int> listFromEnv(const char* name, std::vector<int> fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    std::vector<int> values;
    std::istringstream in(text);
    for (int v; in >> v;) values.push_back(v);
    return values.empty() ? fallback : values;
}

// Medians of each measure and their ratios to the floor (the last measure).
void printTable(const char* title, const std::vector<int>& sizes, const std::vector<lxbench::Comparison>& measures,
                const std::vector<std::vector<double>>& table) {
    std::printf("%-30s", title);
    for (const int n : sizes) std::printf(" %10d", n);
    std::printf("\n");
    for (size_t i = 0; i < measures.size(); ++i) {
        std::printf("%-30s", measures[i].name.c_str());
        for (size_t s = 0; s < sizes.size(); ++s) std::printf(" %10.2f", table[i][s]);
        std::printf("\n");
    }
    const size_t floor = measures.size() - 1;
    const std::string floorName = measures[floor].name.substr(0, measures[floor].name.find(' '));
    for (size_t i = 0; i < floor; ++i) {
        std::printf("%-30s", (measures[i].name + " / " + floorName).c_str());
        for (size_t s = 0; s < sizes.size(); ++s) std::printf(" %9.2fx", table[i][s] / table[floor][s]);
        std::printf("\n");
    }
}

}  // namespace

int run() {
    lxbench::prepareLikeTheHost();
    Environment env;
    const std::vector<int> sizes = listFromEnv("LXAW_BENCH_SIZES", {200, 1000, 5000});
    const int rounds = listFromEnv("LXAW_BENCH_ROUNDS", {15})[0];

    std::unique_ptr<PerfMonitor> monitor;
    std::vector<lxbench::Comparison> measures = {{"lxappaware cycle", [&] {
                                                      const double start = lxbench::processCpuSeconds();
                                                      monitor->takeSamples();
                                                      return lxbench::processCpuSeconds() - start;
                                                  }}};
    for (auto& comparison : lxbench::systemComparisons()) measures.push_back(std::move(comparison));
    const char* cycleOnly = std::getenv("LXAW_BENCH_CYCLE_ONLY");
    if (cycleOnly && std::string(cycleOnly) == "1") measures.resize(1);

    // Wall time too: under Wine the server does part of the work, in a
    // process of its own, and processor time comes in 10 ms steps.
    std::vector<std::vector<double>> cpuTable(measures.size());
    std::vector<std::vector<double>> wallTable(measures.size());
    std::vector<size_t> counted;
    std::vector<int64_t> seen;
    int64_t seenBefore = 0;
    double rss = 0;
    for (const int n : sizes) {
        env.sleepers->topUpTo(static_cast<size_t>(n));
        monitor = std::make_unique<PerfMonitor>("bench", env.thresholds, lxappaware::AppAwareDB::create("bench"),
                                                [](int64_t) {});
        monitor->takeSamples();                  // opens the database outside the measurement
        for (const auto& m : measures) m.run();  // warms the caches of each
        std::vector<std::vector<double>> cpu(measures.size());
        std::vector<std::vector<double>> wall(measures.size());
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < measures.size(); ++i) {
                const size_t which = (i + static_cast<size_t>(r)) % measures.size();
                const auto wallStart = std::chrono::steady_clock::now();
                cpu[which].push_back(measures[which].run() * 1000.0);
                wall[which].push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count());
            }
        }
        for (size_t i = 0; i < measures.size(); ++i) {
            cpuTable[i].push_back(median(cpu[i]));
            wallTable[i].push_back(median(wall[i]));
        }
        counted.push_back(listedProcesses());
        // A cycle that attributed nothing would measure less than one that does.
        const int64_t units = lxappaware::AppAwareDB::create("bench")->totalUsageTime("sleepers");
        seen.push_back(units - seenBefore);
        seenBefore = units;
        rss = lxbench::residentMiB();
        monitor.reset();
    }
    printTable("ms of CPU, median", sizes, measures, cpuTable);
    printTable("ms of wall time, median", sizes, measures, wallTable);
    std::printf("%-30s", "processes counted");
    for (const size_t c : counted) std::printf(" %10llu", static_cast<unsigned long long>(c));
    std::printf("\n%-30s", "cycles that saw the sleepers");
    for (const int64_t units : seen) std::printf(" %10lld", static_cast<long long>(units));
    std::printf("\nbench resident after the last size: %.1f MiB\n", rss);
    return 0;
}

int main() {
    // Under Wine a few thousand processes can take the machine's memory, and
    // the database reads then fail: said, not an abort.
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\nbench_monitor: %s\n", e.what());
        return 1;
    }
}
