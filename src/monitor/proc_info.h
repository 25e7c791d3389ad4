// One process within one measuring window.
#pragma once
#include <cstdint>
#include <string>
#include "host/host_services.h"
#include "monitor/process_source.h"
#include "monitor/ptr_list.h"

namespace lxappaware {

struct ProcInfo {
    uint32_t pid = 0;
    std::string path;           // image path (platform/paths.h), read at the first update
    uint64_t cpuDelta = 0;      // 100 ns units used in the window
    uint64_t workingSet = 0;    // bytes, at the latest update
    uint64_t ioDelta = 0;       // bytes transferred in the window
    bool measured = false;      // the deltas are valid
    uint64_t confirmed = 0;     // marker of the latest successful update
    uint64_t creationTime = 0;  // identity of the process behind `pid`
    uint64_t cpuTime = 0;       // at the latest update
    uint64_t ioTotal = 0;       // at the latest update
    platform::HeldProcess held;  // from the first update to the second, where the source holds processes

    // Reads the process `entryPid` through `source`; the first call takes the identifier and
    // the path, a later one computes the deltas and lets go of `held`. On success stores `marker`
    // in `confirmed`. false (and a level-4 line when the process cannot be
    // read, through `services`) when it is gone, replaced or its processor
    // time went backwards.
    bool update(uint32_t entryPid, uint64_t marker, ProcessSource& source, host::HostServices& services);
};

class ProcInfoList : public PtrList<ProcInfo> {};

}  // namespace lxappaware
