// Two-snapshot machine measurement: prime() before the window, collect()
// after it. Used from one thread.
#pragma once
#include <cstdint>
#include "host/host_services.h"
#include "monitor/system_sample.h"
#include "monitor/system_totals.h"

namespace lxappaware {

class SystemSampler {
public:
    // `services` (for the log) must outlive the sampler.
    explicit SystemSampler(host::HostServices& services) : services_(services) {}

    // Always succeeds; unreadable times count as zero.
    void prime();
    // false (outputs untouched) without a primed window or when the memory
    // status cannot be read.
    bool collect(SystemSample& sample, SystemTotals& totals);

private:
    host::HostServices& services_;
    bool primed_ = false;
    uint64_t idle_ = 0;
    uint64_t kernel_ = 0;
    uint64_t user_ = 0;
};

// Reads the machine's times into the non-null outputs; on failure logs at
// level 4 through `services` and leaves them as they are.
void SimpleGetSystemTimes(host::HostServices& services, uint64_t* idle, uint64_t* kernel, uint64_t* user);

}  // namespace lxappaware
