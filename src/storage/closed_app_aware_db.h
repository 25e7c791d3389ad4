// A database that never opens: every reader gives the empty result and every
// writer writes nothing. Stands in where no safe file or key can be had.
#pragma once
#include "storage/app_aware_db.h"

namespace lxappaware {

class ClosedAppAwareDB final : public AppAwareDB {
public:
    void insertAppRecords(const std::vector<AppDiagnosticModel>&) override {}
    void saveProcRuns(const std::vector<ProcRunModel>&) override {}
    void insertSystemScore(const SystemScoreModel&) override {}
    void insertExceptionRecords(const std::vector<ExceptionRecordModel>&) override {}
    void addUsageTime(const std::string&, int64_t) override {}

    std::vector<SystemScoreModel> systemScoresSince(int64_t) override { return {}; }
    std::vector<SystemScoreModel> systemScoresIn(int64_t, int64_t) override { return {}; }
    int64_t totalUsageTime(const std::string&) override { return 0; }
    std::map<std::string, int64_t> usageTimeByAppForDays(int32_t) override { return {}; }
    std::map<std::string, int64_t> usageTimeByAppSince(int64_t) override { return {}; }
    std::map<std::string, int32_t> appExceptionCountsForDays(int32_t) override { return {}; }
    std::map<std::string, int32_t> appExceptionCountsIn(int64_t, int64_t) override { return {}; }
    int32_t appExceptionCount(const std::string&, int32_t, int64_t, int64_t) override { return 0; }
    std::vector<int32_t> systemExceptionCountsForDays(int32_t) override { return {}; }
    std::vector<int32_t> systemExceptionCountsIn(int64_t, int64_t) override { return {}; }
    std::vector<AppDiagnosticModel> appRecordsIn(const std::string&, int64_t, int64_t) override { return {}; }
    std::vector<ProcRunModel> procRunsOverlapping(const std::string&, int64_t, int64_t) override { return {}; }

    bool isOpen() override { return false; }
};

}  // namespace lxappaware
