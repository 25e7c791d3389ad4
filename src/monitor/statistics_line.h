// The per-application statistics line written every second cycle:
// file name|appId|now ms|host description|cpu %|memory %|io MiB
#pragma once
#include <cstdint>
#include <string>
#include "monitor/app_info.h"
#include "monitor/system_totals.h"

namespace lxappaware {

// UTF-8; percentages are 0 against a zero total.
std::string statisticsLine(const AppInfo& app, const SystemTotals& totals, int64_t now);

}  // namespace lxappaware
