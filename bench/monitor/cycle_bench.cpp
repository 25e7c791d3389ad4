// One sampling cycle (both snapshots, attribution, exceptions, storing; the
// window's sleep left out) with N processes on the machine, side by side in
// the same run with what other samplers and the bare procfs reads cost:
//   lean floor   stat and io kept open from the first snapshot to the
//                second and read again with pread, the image link once
//   bench floor  open/read/close of stat and io twice, the image link once
//   ps           ps -e -o pid,rss,times,args
//   top          top -b -n1
// Half of the added processes are one watched application (forks of this
// program), half are programs the catalogue does not know, under 25 names.
// The measures take turns within each round, so that order and drift
// show in all of them alike. Every figure is processor time (user + system)
// of the work measured; the table gives medians and the ratios to the lean
// floor. Pin it as a user would: taskset -c 0-2 build/tests/bin/bench_monitor
// LXAW_BENCH_SIZES (default "200 1000 5000") and LXAW_BENCH_ROUNDS (15);
// LXAW_BENCH_CYCLE_ONLY=1 runs the cycle alone, for a profiler.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "monitor/perf_monitor.h"
#include "storage/app_aware_db.h"
#include "suite_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lxappaware::PerfMonitor;

constexpr int kUncataloguedNames = 25;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

size_t processCount() {
    size_t n = 0;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) n += (e->d_name[0] >= '1' && e->d_name[0] <= '9');
        closedir(d);
    }
    return n;
}

double residentMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Sleeping children that top the machine's process table up to a target:
// forks of this program (catalogued) and, every other one, a copy of sleep
// under one of several names (not catalogued). They die with the benchmark.
class SleeperPool {
public:
    explicit SleeperPool(const fs::path& folder) {
        for (int i = 0; i < kUncataloguedNames; ++i) {
            const fs::path tool = folder / ("tool-" + std::to_string(i));
            fs::copy_file("/bin/sleep", tool, fs::copy_options::overwrite_existing);
            tools_.push_back(tool.string());
        }
    }
    ~SleeperPool() { resize(0); }
    void topUpTo(size_t total) {
        const size_t others = processCount() - pids_.size();
        resize(total > others ? total - others : 0);
    }

private:
    void resize(size_t count) {
        while (pids_.size() > count) {
            kill(pids_.back(), SIGKILL);
            waitpid(pids_.back(), nullptr, 0);
            pids_.pop_back();
        }
        while (pids_.size() < count) {
            pid_t pid = -1;
            if (pids_.size() % 2 == 0) {
                pid = fork();
                if (pid == 0) {
                    prctl(PR_SET_PDEATHSIG, SIGKILL);
                    for (;;) pause();
                }
            } else {
                const std::string& tool = tools_[pids_.size() / 2 % tools_.size()];
                char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("infinity"), nullptr};
                if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) pid = -1;
            }
            if (pid < 0) break;
            pids_.push_back(pid);
        }
    }
    std::vector<std::string> tools_;
    std::vector<pid_t> pids_;
};

// The suite home, modules and configuration shared by every run.
struct Environment {
    Environment() {
        lxtest::loadSuiteModules();
        home = std::make_unique<lxtest::SuiteHome>("bench");
        const std::string self = fs::canonical("/proc/self/exe").string();
        home->writeCatalog(nlohmann::json{{"applications", {{{"id", "sleepers"}, {"executables", {self}}}}}}.dump());
        thresholds = lxappaware::Thresholds::fromText(R"(<ApplicationAware>
          <Threshold AppID="sleepers"><CPU>90</CPU><Memory>90</Memory><IO>1000</IO></Threshold>
          <SystemPerf><CPU>101</CPU><Memory>101</Memory><IO>100000</IO>
            <TieredScore><Score IO="1000">100</Score><Score IO="0">0</Score></TieredScore>
          </SystemPerf></ApplicationAware>)");
        sleepers = std::make_unique<SleeperPool>(home->file(""));
    }
    std::unique_ptr<lxtest::SuiteHome> home;
    lxappaware::Thresholds thresholds;
    std::unique_ptr<SleeperPool> sleepers;
};

// Processor time of a program run to its end, its output discarded.
double commandCpuSeconds(std::vector<const char*> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    args.push_back(nullptr);
    pid_t pid = 0;
    double seconds = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, const_cast<char* const*>(args.data()), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

template <class Work>
double cpuSecondsOf(Work work) {
    const double start = processCpuSeconds();
    work();
    return processCpuSeconds() - start;
}

template <class Each>
void forEachProcess(Each each) {
    DIR* d = opendir("/proc");
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] >= '1' && e->d_name[0] <= '9') each(e->d_name);
    }
    closedir(d);
}

void readByName(const char* path, char* buffer, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (read(fd, buffer, size) < 0) buffer[0] = 0;
    close(fd);
}

// open/read/close of stat and io twice, the image link once.
void benchFloor() {
    char path[300];
    char buffer[1024];
    for (const bool first : {true, false}) {
        forEachProcess([&](const char* pid) {
            std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
            readByName(path, buffer, sizeof buffer);
            std::snprintf(path, sizeof path, "/proc/%s/io", pid);
            readByName(path, buffer, sizeof buffer);
            if (first) {
                std::snprintf(path, sizeof path, "/proc/%s/exe", pid);
                if (readlink(path, buffer, sizeof buffer) < 0) buffer[0] = 0;
            }
        });
    }
}

// stat and io kept open from the first snapshot to the second, pread then.
void leanFloor() {
    struct Kept {
        int stat;
        int io;
    };
    static std::vector<Kept> kept;
    kept.clear();
    char path[300];
    char buffer[1024];
    forEachProcess([&](const char* pid) {
        std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
        const int stat = open(path, O_RDONLY | O_CLOEXEC);
        if (stat < 0) return;
        if (read(stat, buffer, sizeof buffer) < 0) buffer[0] = 0;
        std::snprintf(path, sizeof path, "/proc/%s/io", pid);
        const int io = open(path, O_RDONLY | O_CLOEXEC);
        if (io >= 0 && read(io, buffer, sizeof buffer) < 0) buffer[0] = 0;
        std::snprintf(path, sizeof path, "/proc/%s/exe", pid);
        if (readlink(path, buffer, sizeof buffer) < 0) buffer[0] = 0;
        kept.push_back({stat, io});
    });
    forEachProcess([](const char*) {});  // the second listing
    for (const Kept& k : kept) {
        if (pread(k.stat, buffer, sizeof buffer, 0) < 0) buffer[0] = 0;
        if (k.io >= 0 && pread(k.io, buffer, sizeof buffer, 0) < 0) buffer[0] = 0;
        close(k.stat);
        if (k.io >= 0) close(k.io);
    }
}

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

}  // namespace

int main() {
    // As the tray host does at start: the sampler holds two files a process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    Environment env;
    const std::vector<int> sizes = listFromEnv("LXAW_BENCH_SIZES", {200, 1000, 5000});
    const int rounds = listFromEnv("LXAW_BENCH_ROUNDS", {15})[0];

    struct Measure {
        const char* name;
        std::function<double()> run;
    };
    std::unique_ptr<PerfMonitor> monitor;
    std::vector<Measure> measures = {
        {"lxappaware cycle", [&] { return cpuSecondsOf([&] { monitor->takeSamples(); }); }},
        {"top -b -n1", [] { return commandCpuSeconds({"top", "-b", "-n1"}); }},
        {"ps -e -o pid,rss,times,args", [] { return commandCpuSeconds({"ps", "-e", "-o", "pid,rss,times,args"}); }},
        {"bench floor", [] { return cpuSecondsOf(benchFloor); }},
        {"lean floor", [] { return cpuSecondsOf(leanFloor); }},
    };
    const char* cycleOnly = std::getenv("LXAW_BENCH_CYCLE_ONLY");
    if (cycleOnly && std::string(cycleOnly) == "1") measures.resize(1);

    std::printf("%-30s", "ms of CPU, median");
    for (const int n : sizes) std::printf(" %10d", n);
    std::printf("\n");
    std::vector<std::vector<double>> table(measures.size());
    std::vector<size_t> counted;
    double rss = 0;
    for (const int n : sizes) {
        env.sleepers->topUpTo(static_cast<size_t>(n));
        monitor = std::make_unique<PerfMonitor>("bench", env.thresholds, lxappaware::AppAwareDB::create("bench"),
                                                [](int64_t) {});
        monitor->takeSamples();  // opens the database outside the measurement
        for (const Measure& m : measures) m.run();  // warms the caches of each
        std::vector<std::vector<double>> samples(measures.size());
        for (int r = 0; r < rounds; ++r) {
            for (size_t i = 0; i < measures.size(); ++i) {
                const size_t which = (i + static_cast<size_t>(r)) % measures.size();
                samples[which].push_back(measures[which].run() * 1000.0);
            }
        }
        for (size_t i = 0; i < measures.size(); ++i) table[i].push_back(median(samples[i]));
        counted.push_back(processCount());
        rss = residentMiB(getpid());
        monitor.reset();
    }
    const size_t lean = measures.size() - 1;
    for (size_t i = 0; i < measures.size(); ++i) {
        std::printf("%-30s", measures[i].name);
        for (size_t s = 0; s < sizes.size(); ++s) std::printf(" %10.2f", table[i][s]);
        std::printf("\n");
    }
    for (size_t i = 0; i < lean; ++i) {
        std::printf("%-30s", (std::string(measures[i].name) + " / lean").c_str());
        for (size_t s = 0; s < sizes.size(); ++s) std::printf(" %9.2fx", table[i][s] / table[lean][s]);
        std::printf("\n");
    }
    std::printf("%-30s", "processes counted");
    for (const size_t c : counted) std::printf(" %10zu", c);
    std::printf("\nbench resident after the last size: %.1f MiB\n", rss);
    return 0;
}
