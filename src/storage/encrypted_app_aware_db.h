// The history database of one account on its encrypted file, opened on the
// first operation under the file's lock (AppAwareDB::create builds it).
#pragma once
#include <optional>
#include <string>
#include "storage/app_aware_db.h"
#include "storage/app_aware_storage.h"
#include "storage/ip_critical_section.h"
#include "storage/sqlite/storage_t.h"

namespace lxappaware {

class EncryptedAppAwareDB final
    : public AppAwareDB,
      private sqlite_helper::storage_t<sqlite_helper::Storage, kAppAwareSchemaVersion, LX::IPCriticalSection> {
public:
    // Creates the lock; the file is not touched. An empty key gives a plain
    // SQLite file. The lock name, the lock and the open and discard lines go
    // through `services`, which must outlive the object.
    EncryptedAppAwareDB(const std::u16string& path, const std::string& key,
                        host::HostServices& services = host::HostServices::standard());

    void insertAppRecords(const std::vector<AppDiagnosticModel>& rows) override;
    void saveProcRuns(const std::vector<ProcRunModel>& runs) override;
    void insertSystemScore(const SystemScoreModel& row) override;
    void insertExceptionRecords(const std::vector<ExceptionRecordModel>& rows) override;
    void addUsageTime(const std::string& appId, int64_t dayStart) override;
    // Under one hold of the lock, in one transaction with one commit.
    std::vector<FailedWrite> storeCycle(const CycleWrites& writes) override;

    std::vector<SystemScoreModel> systemScoresSince(int64_t from) override;
    std::vector<SystemScoreModel> systemScoresIn(int64_t start, int64_t span) override;
    int64_t totalUsageTime(const std::string& appId) override;
    std::map<std::string, int64_t> usageTimeByAppForDays(int32_t days) override;
    std::map<std::string, int64_t> usageTimeByAppSince(int64_t from) override;
    std::map<std::string, int32_t> appExceptionCountsForDays(int32_t days) override;
    std::map<std::string, int32_t> appExceptionCountsIn(int64_t start, int64_t span) override;
    int32_t appExceptionCount(const std::string& appId, int32_t exceptionType, int64_t start, int64_t span) override;
    std::vector<int32_t> systemExceptionCountsForDays(int32_t days) override;
    std::vector<int32_t> systemExceptionCountsIn(int64_t start, int64_t span) override;
    std::vector<AppDiagnosticModel> appRecordsIn(const std::string& appId, int64_t start, int64_t span) override;
    std::vector<ProcRunModel> procRunsOverlapping(const std::string& appId, int64_t start, int64_t span) override;

    bool isOpen() override;

private:
    // Lock, open on first use, run `body` on the open storage; `empty` when
    // the storage is not open.
    template <class Result, class Body>
    Result operate(Result empty, Body body);

    std::map<std::string, int64_t> usageSince(int64_t from);
    // Before `end` when given, else without an upper bound.
    std::map<std::string, int32_t> appExceptionCountsBetween(int64_t from, std::optional<int64_t> end);
    std::vector<int32_t> systemExceptionCountsBetween(int64_t from, std::optional<int64_t> end);
};

}  // namespace lxappaware
