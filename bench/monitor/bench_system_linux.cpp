// The Linux side of bench_monitor, and what it is set beside there:
//   lean floor   stat and io kept open from the first snapshot to the
//                second and read again with pread, the image link once
//   bench floor  open/read/close of stat and io twice, the image link once
//   ps           ps -e -o pid,rss,times,args
//   top          top -b -n1
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#include "bench_system.h"

extern char** environ;

namespace lxbench {

namespace {

// Processor time of a program run to its end, its output discarded.
double commandCpuSeconds(std::vector<const char*> args) {
    // The child's standard output goes to /dev/null; its error output still reaches the terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The argument array must end in a null pointer. The vector was taken by value, so the
    // caller's list is unchanged.
    args.push_back(nullptr);
    pid_t pid = 0;
    // Stays -1 when the program cannot be started, which tells that case from a very cheap run.
    double seconds = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, const_cast<char* const*>(args.data()), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reaps the child and reports the usage of that child, not a running total over all
        // earlier children as getrusage would.
        wait4(pid, &status, 0, &usage);
        seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

// Counts the time of this process alone, over all its threads, so the work must run here and not
// in a child.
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
        // Process directories begin with a digit from 1 to 9, so entries such as "self" and
        // "meminfo" are passed over.
        if (e->d_name[0] >= '1' && e->d_name[0] <= '9') each(e->d_name);
    }
    closedir(d);
}

// The bytes are fetched for the cost of it and never parsed. A process that ended after it was
// listed fails to open and is skipped.
void readByName(const char* path, char* buffer, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (read(fd, buffer, size) < 0) buffer[0] = 0;
    close(fd);
}

void benchFloor() {
    char path[300];
    char buffer[1024];
    // Each pass lists /proc anew, as two snapshots would; the image link is read in the first pass
    // alone.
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

// Holds up to two descriptors a process until the second read, so it depends on the limit raised
// by prepareLikeTheHost. With too low a limit the opens fail and those processes drop out of the
// measure.
void leanFloor() {
    struct Kept {
        int stat;
        int io;
    };
    // Static so that later runs reuse the capacity. Clearing it leaks nothing, because each call
    // closes its descriptors before it returns.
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
        // The io file of another user's process may be refused; -1 is then kept and the process
        // still takes part through stat.
        if (io >= 0 && read(io, buffer, sizeof buffer) < 0) buffer[0] = 0;
        std::snprintf(path, sizeof path, "/proc/%s/exe", pid);
        if (readlink(path, buffer, sizeof buffer) < 0) buffer[0] = 0;
        kept.push_back({stat, io});
    });
    forEachProcess([](const char*) {});  // the second listing
    for (const Kept& k : kept) {
        // Offset 0 makes procfs produce fresh contents; a plain read would go on from where the
        // first one stopped.
        if (pread(k.stat, buffer, sizeof buffer, 0) < 0) buffer[0] = 0;
        if (k.io >= 0 && pread(k.io, buffer, sizeof buffer, 0) < 0) buffer[0] = 0;
        close(k.stat);
        if (k.io >= 0) close(k.io);
    }
}

}  // namespace

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double residentMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // For "VmRSS:   20480 kB", stod skips the blanks, stops at the unit and gives 20480 / 1024
        // = 20 MiB.
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

void prepareLikeTheHost() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // Raising the soft limit as far as the hard one needs no privilege.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

std::vector<Comparison> systemComparisons() {
    return {
        {"top -b -n1",
         [] {
             return commandCpuSeconds({"top", "-b", "-n1"});
         }},
        {"ps -e -o pid,rss,times,args",
         [] {
             return commandCpuSeconds({"ps", "-e", "-o", "pid,rss,times,args"});
         }},
        {"bench floor", [] { return cpuSecondsOf(benchFloor); }},
        {"lean floor", [] { return cpuSecondsOf(leanFloor); }},
    };
}

}  // namespace lxbench
