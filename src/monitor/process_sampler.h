// Two-snapshot process measurement: prime() before the window, collect()
// after it. Used from one thread.
#pragma once
#include <cstdint>
#include <vector>
#include "host/host_services.h"
#include "monitor/proc_info.h"
#include "monitor/process_source.h"

namespace lxappaware {

class ProcessSampler {
public:
    // Both must outlive the sampler.
    ProcessSampler(ProcessSource& source, host::HostServices& services) : source_(source), services_(services) {}

    // Starts a window: reads every listed process once.
    void prime();
    // Ends the window. true: `out` holds exactly the processes read twice
    // as the same process (the sampler's list is left empty). false (no
    // window primed, or the list cannot be read): `out` is untouched.
    bool collect(ProcInfoList& out);

private:
    ProcessSource& source_;
    host::HostServices& services_;
    bool primed_ = false;
    ProcInfoList list_;
    std::vector<uint32_t> snapshot_;  // reused from window to window
};

}  // namespace lxappaware
