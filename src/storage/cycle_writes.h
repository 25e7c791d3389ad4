// What one monitoring cycle stores, and what of it did not land.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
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

// One write of a cycle, done by `Writers`: AppAwareDB, or whatever has its
// writer functions.
template <class Writers>
struct CycleStep {
    const char* writer;  // the name of the AppAwareDB writer
    std::function<void(Writers&)> write;
};

// The writes of a cycle in the order they are stored; they refer to `writes`.
template <class Writers>
std::vector<CycleStep<Writers>> cycleSteps(const CycleWrites& writes) {
    std::vector<CycleStep<Writers>> steps;
    for (const auto& unit : writes.usage)
        steps.push_back({"addUsageTime", [&unit](Writers& w) { w.addUsageTime(unit.first, unit.second); }});
    steps.push_back({"insertAppRecords", [&writes](Writers& w) { w.insertAppRecords(writes.diagnostics); }});
    steps.push_back({"saveProcRuns", [&writes](Writers& w) { w.saveProcRuns(writes.runs); }});
    steps.push_back({"insertSystemScore", [&writes](Writers& w) { w.insertSystemScore(writes.score); }});
    if (!writes.exceptions.empty())
        steps.push_back(
            {"insertExceptionRecords", [&writes](Writers& w) { w.insertExceptionRecords(writes.exceptions); }});
    return steps;
}

// What a failed write reports of `error`.
std::string errorText(std::exception_ptr error);

}  // namespace lxappaware
