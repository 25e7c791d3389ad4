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
    // readAgain: the identifier names another process by now (not an error
    // to report; the record is simply not the same process any more).
    static constexpr platform::SystemError kReplaced = -1;

    // The platform's calls; never destroyed.
    static ProcessSource& standard();

    virtual ~ProcessSource() = default;

    virtual platform::SystemError listProcessIds(std::vector<uint32_t>& pids) = 0;
    virtual platform::SystemError readProcessCounters(uint32_t pid, platform::ProcessCounters& counters) = 0;
    virtual std::string processImagePath(uint32_t pid) = 0;

    // The first reading of a window: counters and, when they could be read,
    // the image path, holding the process in `held` for the second reading
    // where the source can. By default: the two calls above, holding nothing.
    virtual platform::SystemError readFirst(uint32_t pid, platform::HeldProcess& held,
                                            platform::ProcessCounters& counters, std::string& image);
    // The second reading: through `held` when it holds the process, else by
    // identifier. When the held process has ended, a reading by identifier
    // tells what to report: its error if there is no process, else kReplaced.
    platform::SystemError readAgain(uint32_t pid, platform::HeldProcess& held, platform::ProcessCounters& counters);
};

}  // namespace lxappaware
