// One catalogued, configured application within one measuring window.
#pragma once
#include <cstdint>
#include <string>
#include <lxsuite/catalog.h>
#include "host/ref_handle.h"
#include "monitor/ptr_list.h"

namespace lxappaware {

struct AppInfo {
    std::string appId;
    int64_t sampleTime = 0;                         // ms since 1970
    uint64_t cpu = 0;                               // 100 ns units, sum over its processes
    uint64_t memory = 0;                            // bytes of working set, sum over its processes
    uint64_t io = 0;                                // bytes, sum over its processes
    std::string path;                               // image path of its first process
    host::RefHandle<lxsuite::IApplication> record;  // the catalogue's object
};

// Each application at most once, in the order of its first process.
class AppInfoList : public PtrList<AppInfo> {};

}  // namespace lxappaware
