// What bench_monitor needs of the operating system, one file per system:
// bench_system_linux.cpp and bench_system_windows.cpp.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lxbench {

// Processor time (user + system) of this process so far, seconds.
double processCpuSeconds();
// This process's resident set (Windows: working set), MiB.
double residentMiB();
// As the tray host prepares itself at start (Linux: the sampler holds two
// files a process, so the descriptor limit is raised to its maximum).
void prepareLikeTheHost();

// What other samplers and the bare system reads of the process table cost
// on this system, each a run returning processor seconds; the last is the
// floor the ratios are given to. None where there is nothing to set beside
// the cycle.
struct Comparison {
    std::string name;
    std::function<double()> run;
};
std::vector<Comparison> systemComparisons();

}  // namespace lxbench
