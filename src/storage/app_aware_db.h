// The history database of one account. Every operation holds the file's
// inter-process lock for its whole duration; when the storage is not open it
// returns the empty result and writes nothing. SQLite errors are thrown as
// std::system_error in the "SQLite error" category; nothing is caught.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "host/host_services.h"
#include "storage/cycle_writes.h"
#include "storage/models.h"

namespace lxappaware {

class AppAwareDB {
public:
    // Never null. An account identifier that is unsafe as a path piece gives
    // an object whose storage never opens. Home folder, key, lock and log
    // come from `services`, which must outlive the object.
    static std::unique_ptr<AppAwareDB> create(const std::string& accountId,
                                              host::HostServices& services = host::HostServices::standard());
    virtual ~AppAwareDB() = default;

    // Writers.
    virtual void insertAppRecords(const std::vector<AppDiagnosticModel>& rows) = 0;
    virtual void saveProcRuns(const std::vector<ProcRunModel>& runs) = 0;
    virtual void insertSystemScore(const SystemScoreModel& row) = 0;
    virtual void insertExceptionRecords(const std::vector<ExceptionRecordModel>& rows) = 0;
    virtual void addUsageTime(const std::string& appId, int64_t dayStart) = 0;

    // A cycle's writes: addUsageTime for each usage unit, insertAppRecords,
    // saveProcRuns, insertSystemScore, then insertExceptionRecords when there
    // are exceptions. Each lands or fails on its own, as if called alone; the
    // ones that failed are returned in that order with their errors, which
    // are never thrown. This one calls the writers one by one.
    virtual std::vector<FailedWrite> storeCycle(const CycleWrites& writes);

    // Readers. Ranges [start, start + span) unless said otherwise.
    virtual std::vector<SystemScoreModel> systemScoresSince(int64_t from) = 0;
    virtual std::vector<SystemScoreModel> systemScoresIn(int64_t start, int64_t span) = 0;
    virtual int64_t totalUsageTime(const std::string& appId) = 0;
    virtual std::map<std::string, int64_t> usageTimeByAppForDays(int32_t days) = 0;
    virtual std::map<std::string, int64_t> usageTimeByAppSince(int64_t from) = 0;
    virtual std::map<std::string, int32_t> appExceptionCountsForDays(int32_t days) = 0;
    virtual std::map<std::string, int32_t> appExceptionCountsIn(int64_t start, int64_t span) = 0;
    virtual int32_t appExceptionCount(const std::string& appId, int32_t exceptionType, int64_t start, int64_t span) = 0;
    // Three counts (types 1, 2, 3), or empty when the storage is not open.
    virtual std::vector<int32_t> systemExceptionCountsForDays(int32_t days) = 0;
    virtual std::vector<int32_t> systemExceptionCountsIn(int64_t start, int64_t span) = 0;
    // "app_record" rows of one application in the closed range [start, start + span].
    virtual std::vector<AppDiagnosticModel> appRecordsIn(const std::string& appId, int64_t start, int64_t span) = 0;
    // "proc_run" rows of one application overlapping the range:
    // create_time <= start + span and end_time >= start.
    virtual std::vector<ProcRunModel> procRunsOverlapping(const std::string& appId, int64_t start, int64_t span) = 0;

    // Whether the storage holds its connection (after the first operation).
    virtual bool isOpen() = 0;
};

}  // namespace lxappaware
