// Attribution of one measured process to a catalogued application.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <lxsuite/catalog.h>
#include "monitor/app_info.h"
#include "monitor/proc_info.h"
#include "threshold/thresholds.h"

namespace lxappaware {

// Adds a measured process's input/output to `ioSum`; when the catalogue
// knows its image and `thresholds` has limits for the application, adds the
// process to that application's AppInfo (appending one when new) and its
// identifier to `seen`. Unmeasured processes are ignored; a null catalogue
// attributes nothing.
void attributeProcess(const ProcInfo& process, lxsuite::ILocalAppCenter* catalogue,
                      const Thresholds& thresholds, int64_t sampleTime, AppInfoList& apps,
                      uint64_t& ioSum, std::vector<std::string>& seen);

}  // namespace lxappaware
