// The history the benchmarks read: one monitoring cycle a minute for kApps
// applications over a number of days ending now, written straight into a file
// whose schema the storage has already created.
#pragma once

#include <cstdint>
#include <string>

#include "raw_sqlite.h"

namespace lxbench {

inline constexpr int kApps = 20;
inline constexpr int64_t kMinute = 60'000;
inline constexpr int64_t kDay = 86'400'000;

// LXAW_BENCH_DAYS, at least 1; 30 when unset.
int64_t envDays();

// "app-00" .. "app-19".
std::string appName(int i);

// The daily "app_usage_time" duration of application `app` on day `day`.
using UsageDuration = int64_t (*)(int app, int64_t day);

// Writes `days` days ending at `now` (milliseconds) in a few large transactions.
void buildHistory(RawSqlite& raw, int64_t now, int64_t days, UsageDuration usageDuration);

}  // namespace lxbench
