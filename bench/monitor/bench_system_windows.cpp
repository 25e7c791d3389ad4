// The Windows side of bench_monitor: the cycle alone, nothing beside it.
#include <windows.h>
#include <psapi.h>
#include "bench_system.h"

namespace lxbench {

namespace {

uint64_t ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

}  // namespace

double processCpuSeconds() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0;
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

double residentMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// Handles have no limit of their own to raise.
void prepareLikeTheHost() {}

std::vector<Comparison> systemComparisons() { return {}; }

}  // namespace lxbench
