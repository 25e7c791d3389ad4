// Per-process readings for the process sampler.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lxappaware::platform {

// Identifiers of the processes listed now, in the system's order, into
// `pids` (reused, so a steady system allocates nothing). false when the
// process list cannot be read.
bool listProcessIds(std::vector<uint32_t>& pids);

struct ProcessCounters {
    uint64_t creationTime = 0;  // only compared, to notice a reused identifier
    uint64_t cpuTime = 0;       // user + system time, 100 ns units
    uint64_t workingSet = 0;    // resident bytes
    uint64_t ioTotal = 0;       // bytes read + written; 0 when not readable
};

// 0 on success, else the system error code of the failed open or read (the
// process is gone or may not be queried).
int readProcessCounters(uint32_t pid, ProcessCounters& counters);

// Full image path (the one it was started from, also after its file was
// replaced); empty when it cannot be read or is longer than 259 characters.
std::u16string processImagePath(uint32_t pid);

}  // namespace lxappaware::platform
