// Per-process readings for the process sampler.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/system_error.h"

namespace lxappaware::platform {

// Identifiers of the processes listed now, in the system's order, into
// `pids` (reused, so a steady system allocates nothing).
SystemError listProcessIds(std::vector<uint32_t>& pids);

struct ProcessCounters {
    uint64_t creationTime = 0;  // only compared, to notice a reused identifier
    uint64_t cpuTime = 0;       // user + system time, 100 ns units
    uint64_t workingSet = 0;    // resident bytes
    uint64_t ioTotal = 0;       // bytes read + written (+ other transfers on
                                // Windows); 0 when not readable
};

// Fails when the process is gone or may not be queried.
SystemError readProcessCounters(uint32_t pid, ProcessCounters& counters);

// Full image path (the one it was started from, also after its file was
// replaced), in the system's bytes (paths.h), so that it names the same file
// the catalogue names; empty when it cannot be read or is longer than 259
// UTF-16 characters.
std::string processImagePath(uint32_t pid);

// A process held from its first reading to its second: the second costs less
// than a first one and reads the very process first read, or fails, never a
// newcomer given the same identifier. Holding takes descriptors (handles),
// of which a process has a limited number; a share of them is set aside for
// holding, and once it is taken a reading holds nothing. Move-only; one
// thread at a time.
class HeldProcess {
public:
    HeldProcess();
    ~HeldProcess();
    HeldProcess(HeldProcess&& other) noexcept;
    HeldProcess& operator=(HeldProcess&& other) noexcept;

    // readProcessCounters and, on success, processImagePath of `pid`, holding
    // the process when the share allows (the result is the same either way).
    SystemError readFirst(uint32_t pid, ProcessCounters& counters, std::string& image);
    bool held() const;
    // Counters of the held process. Fails when nothing is held or the process
    // has ended, whether or not its identifier was given to another since.
    SystemError readAgain(ProcessCounters& counters);
    void release();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace lxappaware::platform
