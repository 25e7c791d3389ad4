// Limits reached in one window, and the system score. A limit is reached
// when the value is at or above it. Against a zero total every percentage
// and every load term is 0.
#pragma once
#include <memory>
#include <vector>
#include "monitor/app_info.h"
#include "monitor/exception.h"
#include "monitor/system_sample.h"
#include "monitor/system_totals.h"
#include "threshold/system_perf.h"
#include "threshold/threshold.h"

namespace lxappaware {

using ExceptionList = std::vector<std::shared_ptr<Exception>>;

// Processor, memory, input/output, in that order; none for a null limit.
ExceptionList detectAppExceptions(const AppInfo& app, const std::shared_ptr<Threshold>& threshold,
                                  const SystemTotals& totals);

// As above for the machine; none for a null `systemPerf`.
ExceptionList detectSystemExceptions(const SystemSample& sample, const std::shared_ptr<SystemPerf>& systemPerf,
                                     const SystemTotals& totals);

// 0..100: 40 % processor, 40 % memory (each 1 - (1 - load)^2), 20 % the
// score of the first tier whose bound the window's MiB reach.
int32_t computeSystemScore(const SystemSample& sample, const SystemPerf& systemPerf, const SystemTotals& totals);

}  // namespace lxappaware
