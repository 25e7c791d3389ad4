// The platform's per-process readings as the samplers see them, so that a
// test can stage what the system would show (an identifier reused between
// two snapshots). Same contracts as platform/process.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/process.h"

namespace lxappaware {

class ProcessSource {
public:
    // The platform's calls; never destroyed.
    static ProcessSource& standard();

    virtual ~ProcessSource() = default;

    virtual platform::SystemError listProcessIds(std::vector<uint32_t>& pids) = 0;
    virtual platform::SystemError readProcessCounters(uint32_t pid, platform::ProcessCounters& counters) = 0;
    virtual std::string processImagePath(uint32_t pid) = 0;
};

}  // namespace lxappaware
