// While it lives, the base library holds the log lines of every thread and
// writes them a batch at a time (BeginLogBatch/EndLogBatch of lxsuite/base.h:
// errors at once, the rest by 8 KiB and at the end). With a base library
// that offers no batch it does nothing: each line is written at once. Nests.
#pragma once
#include <cstdint>
#include <lxsuite/base.h>
#include "host/host_services.h"

namespace lxappaware::host {

class LogBatch {
public:
    // `services` must outlive it.
    explicit LogBatch(HostServices& services);
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

private:
    HostServices& services_;
    lxsuite::EndLogBatchFn end_ = nullptr;
    uint64_t unloads_ = 0;  // module unloads when the batch began
};

}  // namespace lxappaware::host
