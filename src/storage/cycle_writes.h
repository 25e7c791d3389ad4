// What one monitoring cycle stores, and what of it did not land.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "storage/models.h"

namespace lxappaware {

struct CycleWrites {
    // One unit of usage each: (application id, start of its day).
    std::vector<std::pair<std::string, int64_t>> usage;
    std::vector<AppDiagnosticModel> diagnostics;
    std::vector<ProcRunModel> runs;
    SystemScoreModel score;
    std::vector<ExceptionRecordModel> exceptions;  // none: nothing is written
};

// A writer of AppAwareDB ("addUsageTime", "insertAppRecords", ...) whose
// part of the cycle is not stored, and why.
struct FailedWrite {
    std::string writer;
    std::string error;
    bool operator==(const FailedWrite&) const = default;
};

}  // namespace lxappaware
