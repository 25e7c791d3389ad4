// Attribution of one measured process to a catalogued application.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <lxsuite/catalog.h>
#include "host/host_services.h"
#include "monitor/app_info.h"
#include "monitor/catalogue_lookups.h"
#include "monitor/proc_info.h"
#include "threshold/thresholds.h"

namespace lxappaware {

// What one process counts for in the window.
struct Attribution {
    uint64_t io = 0;                   // its input/output, for the machine's sum; 0 when unmeasured
    std::optional<std::string> appId;  // the watched application it belongs to, if any
};

// When the catalogue knows a measured process's image and `thresholds` has
// limits for the application, adds the process to that application's
// AppInfo (appending one when new). Unmeasured processes count for nothing;
// a null catalogue attributes nothing. The lines go to `services`.
Attribution attributeProcess(const ProcInfo& process, lxsuite::ILocalAppCenter* catalogue, const Thresholds& thresholds,
                             int64_t sampleTime, AppInfoList& apps, host::HostServices& services);
// The same, with the catalogue's answers of the cycle so far.
Attribution attributeProcess(const ProcInfo& process, CatalogueLookups& lookups, const Thresholds& thresholds,
                             int64_t sampleTime, AppInfoList& apps, host::HostServices& services);

}  // namespace lxappaware
