// One sampling cycle (both snapshots, attribution, exceptions, storing; the
// window's sleep left out) with N processes on the machine, beside
// `ps -e -o pid,rss,times,args` and a bare loop over the same procfs files.
// Every figure is processor time (user + system) of the work measured.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "monitor/perf_monitor.h"
#include "storage/app_aware_db.h"
#include "suite_fixture.h"

extern char** environ;

namespace {

using lxappaware::PerfMonitor;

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

// Sleeping children that top the machine's process table up to a target.
// They die with the benchmark even if it crashes.
class SleeperPool {
public:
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
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;) pause();
            }
            if (pid < 0) break;
            pids_.push_back(pid);
        }
    }
    std::vector<pid_t> pids_;
};

// The suite home, modules and configuration shared by every run.
struct Environment {
    Environment() {
        lxtest::loadSuiteModules();
        home = std::make_unique<lxtest::SuiteHome>("bench");
        // The sleepers are forks of this program: one watched application.
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        home->writeCatalog(nlohmann::json{{"applications", {{{"id", "sleepers"}, {"executables", {self}}}}}}.dump());
        thresholds = lxappaware::Thresholds::fromText(R"(<ApplicationAware>
          <Threshold AppID="sleepers"><CPU>90</CPU><Memory>90</Memory><IO>1000</IO></Threshold>
          <SystemPerf><CPU>101</CPU><Memory>101</Memory><IO>100000</IO>
            <TieredScore><Score IO="1000">100</Score><Score IO="0">0</Score></TieredScore>
          </SystemPerf></ApplicationAware>)");
    }
    std::unique_ptr<lxtest::SuiteHome> home;
    lxappaware::Thresholds thresholds;
    SleeperPool sleepers;
};

Environment& environment() {
    static Environment env;
    return env;
}

void cycle(benchmark::State& state) {
    auto& env = environment();
    env.sleepers.topUpTo(static_cast<size_t>(state.range(0)));
    PerfMonitor monitor("bench", env.thresholds, lxappaware::AppAwareDB::create("bench"), [](int64_t) {});
    monitor.takeSamples();  // opens the database outside the measurement
    for (auto _ : state) {
        const double start = processCpuSeconds();
        monitor.takeSamples();
        state.SetIterationTime(processCpuSeconds() - start);
    }
    state.counters["procs"] = static_cast<double>(processCount());
    state.counters["rss_MiB"] = residentMiB(getpid());
}

void psCommand(benchmark::State& state) {
    environment().sleepers.topUpTo(static_cast<size_t>(state.range(0)));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("ps"), const_cast<char*>("-e"), const_cast<char*>("-o"),
                    const_cast<char*>("pid,rss,times,args"), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/ps", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("ps cannot be started");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
    }
    posix_spawn_file_actions_destroy(&actions);
    state.counters["procs"] = static_cast<double>(processCount());
}

// What any sampler must do at least: list the processes twice, read stat
// and io of each both times and the image link once.
void readOnce(const char* path, char* buffer, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    benchmark::DoNotOptimize(read(fd, buffer, size));
    close(fd);
}

void snapshot(bool withImage) {
    char path[300];
    char buffer[1024];
    DIR* d = opendir("/proc");
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        readOnce(path, buffer, sizeof buffer);
        std::snprintf(path, sizeof path, "/proc/%s/io", e->d_name);
        readOnce(path, buffer, sizeof buffer);
        if (withImage) {
            std::snprintf(path, sizeof path, "/proc/%s/exe", e->d_name);
            benchmark::DoNotOptimize(readlink(path, buffer, sizeof buffer));
        }
    }
    closedir(d);
}

void procfsFloor(benchmark::State& state) {
    environment().sleepers.topUpTo(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const double start = processCpuSeconds();
        snapshot(true);
        snapshot(false);
        state.SetIterationTime(processCpuSeconds() - start);
    }
    state.counters["procs"] = static_cast<double>(processCount());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const int64_t n : {100, 1000, 5000}) {
        benchmark::RegisterBenchmark("cycle", cycle)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ps", psCommand)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("procfs_floor", procfsFloor)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
