#include "storage/encrypted_app_aware_db.h"

#include <exception>
#include <limits>
#include <optional>
#include "platform/text.h"
#include "storage/app_aware_tables.h"
#include "storage/database_lock_name.h"
#include "storage/ip_critical_section_guard.h"
#include "storage/sqlite/savepoint.h"
#include "storage/sqlite/transaction_guard.h"
#include "util/clock.h"

namespace lxappaware {

using sqlite_helper::Connection;
using sqlite_helper::Savepoint;
using sqlite_helper::Statement;
using sqlite_helper::Storage;
using sqlite_helper::TransactionGuard;

namespace {

constexpr int64_t kDayMillis = 1000LL * 86400;
constexpr int kSystemSubject = 1;
constexpr int kAppSubject = 2;

// start + span without overflowing: the range just reaches the end of time.
int64_t rangeEnd(int64_t start, int64_t span) {
    int64_t end = 0;
    if (!__builtin_add_overflow(start, span, &end)) return end;
    return span > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t daysAgo(int32_t days) { return nowMillis() - static_cast<int64_t>(days) * kDayMillis; }

void runOnce(Statement& s) {
    s.step();
    s.reset();
}

template <class Map>
void addTo(Map& sums, std::string key, typename Map::mapped_type value) {
    auto [it, inserted] = sums.try_emplace(std::move(key), value);
    if (!inserted) it->second += value;
}

// The exception readers: one subject type from a time on, and before an end
// when there is one.
std::string subjectTypeSince(const std::optional<int64_t>& end) {
    std::string condition = "\"subject_type\" = ? AND \"timestamp\" >= ?";
    if (end) condition += " AND \"timestamp\" < ?";
    return condition;
}

}  // namespace

EncryptedAppAwareDB::EncryptedAppAwareDB(const std::u16string& path, const std::string& key,
                                         host::HostServices& services)
    : storage_t(makeAppAwareStorage(path), makeDatabaseLockName(path, services), key, services) {
    services.writeLog(host::LogLevel::Error, "storage/storage", __LINE__, "AppAwareDB::AppAwareDB",
                      host::formatLogText("AppAwareDB path[", platform::utf16ToUtf8(path), "]"));
}

template <class Result, class Body>
Result EncryptedAppAwareDB::operate(Result empty, Body body) {
    LX::IPCriticalSectionGuard guard(lock);
    Storage& open = get_storage();
    if (!open.isHeld()) return empty;
    return body(open);
}

bool EncryptedAppAwareDB::isOpen() {
    LX::IPCriticalSectionGuard guard(lock);
    return storage.isHeld();
}

// Writers.

namespace {

// The writers of AppAwareDB on an open storage, inside whatever transaction
// their caller chose.
struct StorageWriters {
    Storage& s;

    void insertAppRecords(const std::vector<AppDiagnosticModel>& rows) {
        Statement insert = s.prepareInsert(appRecordTable().name());
        for (const AppDiagnosticModel& row : rows) {
            appRecordTable().bind(insert, row);
            runOnce(insert);
        }
    }

    void saveProcRuns(const std::vector<ProcRunModel>& runs) {
        Statement find = s.selectWhere(procRunTable().name(), "\"appid\" = ? AND \"create_time\" = ?");
        Statement insert = s.prepareInsert(procRunTable().name());
        Statement update = s.prepareUpdateById(procRunTable().name());
        for (const ProcRunModel& run : runs) {
            find.bindText(1, run.appid);
            find.bindInt64(2, run.create_time);
            const bool stored = find.step();
            ProcRunModel row = stored ? procRunTable().read(find) : run;
            find.reset();
            if (!stored) {
                procRunTable().bind(insert, run);
                runOnce(insert);
                continue;
            }
            row.end_time = run.end_time;
            update.bindInt64(procRunTable().bind(update, row), row.id);
            runOnce(update);
        }
    }

    void insertSystemScore(const SystemScoreModel& row) {
        Statement insert = s.prepareInsert(systemScoreTable().name());
        systemScoreTable().bind(insert, row);
        insert.step();
    }

    void insertExceptionRecords(const std::vector<ExceptionRecordModel>& rows) {
        Statement insert = s.prepareInsert(exceptionRecordTable().name());
        for (const ExceptionRecordModel& row : rows) {
            exceptionRecordTable().bind(insert, row);
            runOnce(insert);
        }
    }

    void addUsageTime(const std::string& appId, int64_t dayStart) {
        Statement find = s.selectWhere(appUsageTimeTable().name(), "\"app_id\" = ? AND \"timestamp\" = ?");
        find.bindText(1, appId);
        find.bindInt64(2, dayStart);
        if (!find.step()) {
            Statement insert = s.prepareInsert(appUsageTimeTable().name());
            appUsageTimeTable().bind(insert, AppUsageTimeModel{0, appId, dayStart, 1});
            insert.step();
            return;
        }
        AppUsageTimeModel row = appUsageTimeTable().read(find);
        find.reset();
        row.duration += 1;
        Statement update = s.prepareUpdateById(appUsageTimeTable().name());
        update.bindInt64(appUsageTimeTable().bind(update, row), row.id);
        update.step();
    }
};

using StorageStep = CycleStep<StorageWriters>;

// One transaction and one commit for the whole cycle, each step in a
// savepoint of its own: a failing step is undone alone. An error that takes
// the whole transaction with it takes the steps before it too; the steps
// after it go on in a new transaction. A failed commit fails every step it
// carried. `errors` gets the error of each step that is not stored.
void writeInOneTransaction(Storage& s, const std::vector<StorageStep>& steps,
                           std::vector<std::optional<std::string>>& errors) {
    Connection& connection = s.connection();
    StorageWriters writers{s};
    std::optional<TransactionGuard> transaction;
    std::vector<size_t> carried;  // steps written in the open transaction
    for (size_t i = 0; i < steps.size(); ++i) {
        try {
            if (!transaction) transaction.emplace(connection);
            Savepoint step(connection);
            steps[i].write(writers);
            step.release();
            carried.push_back(i);
        } catch (...) {
            errors[i] = errorText(std::current_exception());
            if (transaction && !connection.inTransaction()) {
                for (const size_t lost : carried) errors[lost] = errors[i];
                carried.clear();
                transaction.reset();
            }
        }
    }
    if (!transaction) return;
    try {
        transaction->commit();
    } catch (...) {
        const std::string error = errorText(std::current_exception());
        for (const size_t lost : carried) errors[lost] = error;
    }
}

}  // namespace

void EncryptedAppAwareDB::insertAppRecords(const std::vector<AppDiagnosticModel>& rows) {
    operate(0, [&](Storage& s) {
        TransactionGuard transaction(s.connection());
        StorageWriters{s}.insertAppRecords(rows);
        transaction.commit();
        return 0;
    });
}

void EncryptedAppAwareDB::saveProcRuns(const std::vector<ProcRunModel>& runs) {
    operate(0, [&](Storage& s) {
        TransactionGuard transaction(s.connection());
        StorageWriters{s}.saveProcRuns(runs);
        transaction.commit();
        return 0;
    });
}

void EncryptedAppAwareDB::insertSystemScore(const SystemScoreModel& row) {
    operate(0, [&](Storage& s) {
        StorageWriters{s}.insertSystemScore(row);
        return 0;
    });
}

void EncryptedAppAwareDB::insertExceptionRecords(const std::vector<ExceptionRecordModel>& rows) {
    operate(0, [&](Storage& s) {
        TransactionGuard transaction(s.connection());
        StorageWriters{s}.insertExceptionRecords(rows);
        transaction.commit();
        return 0;
    });
}

void EncryptedAppAwareDB::addUsageTime(const std::string& appId, int64_t dayStart) {
    operate(0, [&](Storage& s) {
        StorageWriters{s}.addUsageTime(appId, dayStart);
        return 0;
    });
}

std::vector<FailedWrite> EncryptedAppAwareDB::storeCycle(const CycleWrites& writes) {
    const std::vector<StorageStep> steps = cycleSteps<StorageWriters>(writes);
    std::vector<std::optional<std::string>> errors(steps.size());
    try {
        operate(0, [&](Storage& s) {
            writeInOneTransaction(s, steps, errors);
            return 0;
        });
    } catch (...) {
        // The lock or the open failed: nothing of the cycle is stored.
        const std::string error = errorText(std::current_exception());
        for (auto& e : errors)
            if (!e) e = error;
    }
    std::vector<FailedWrite> failed;
    for (size_t i = 0; i < steps.size(); ++i)
        if (errors[i]) failed.push_back({steps[i].writer, *errors[i]});
    return failed;
}

// Readers.

std::vector<SystemScoreModel> EncryptedAppAwareDB::systemScoresSince(int64_t from) {
    return operate(std::vector<SystemScoreModel>{}, [&](Storage& s) {
        Statement select = s.selectWhere(systemScoreTable().name(), "\"timestamp\" >= ?");
        select.bindInt64(1, from);
        std::vector<SystemScoreModel> rows;
        while (select.step()) rows.push_back(systemScoreTable().read(select));
        return rows;
    });
}

std::vector<SystemScoreModel> EncryptedAppAwareDB::systemScoresIn(int64_t start, int64_t span) {
    return operate(std::vector<SystemScoreModel>{}, [&](Storage& s) {
        Statement select = s.selectWhere(systemScoreTable().name(), "\"timestamp\" >= ? AND \"timestamp\" < ?");
        select.bindInt64(1, start);
        select.bindInt64(2, rangeEnd(start, span));
        std::vector<SystemScoreModel> rows;
        while (select.step()) rows.push_back(systemScoreTable().read(select));
        return rows;
    });
}

int64_t EncryptedAppAwareDB::totalUsageTime(const std::string& appId) {
    return operate(int64_t{0}, [&](Storage& s) {
        Statement select = s.selectWhere(appUsageTimeTable().name(), "\"app_id\" = ?");
        select.bindText(1, appId);
        int64_t total = 0;
        const int duration = appUsageTimeTable().columnOf(&AppUsageTimeModel::duration);
        while (select.step()) total += select.columnInt64(duration);
        return total;
    });
}

std::map<std::string, int64_t> EncryptedAppAwareDB::usageSince(int64_t from) {
    return operate(std::map<std::string, int64_t>{}, [&](Storage& s) {
        Statement select = s.selectWhere(appUsageTimeTable().name(), "\"timestamp\" >= ?");
        select.bindInt64(1, from);
        std::map<std::string, int64_t> sums;
        const auto& table = appUsageTimeTable();
        const int app = table.columnOf(&AppUsageTimeModel::app_id);
        const int duration = table.columnOf(&AppUsageTimeModel::duration);
        while (select.step()) addTo(sums, select.columnText(app), select.columnInt64(duration));
        return sums;
    });
}

std::map<std::string, int64_t> EncryptedAppAwareDB::usageTimeByAppForDays(int32_t days) {
    return usageSince(daysAgo(days));
}

std::map<std::string, int64_t> EncryptedAppAwareDB::usageTimeByAppSince(int64_t from) { return usageSince(from); }

std::map<std::string, int32_t> EncryptedAppAwareDB::appExceptionCountsBetween(int64_t from,
                                                                              std::optional<int64_t> end) {
    return operate(std::map<std::string, int32_t>{}, [&](Storage& s) {
        Statement select = s.selectWhere(exceptionRecordTable().name(), subjectTypeSince(end));
        select.bindInt(1, kAppSubject);
        select.bindInt64(2, from);
        if (end) select.bindInt64(3, *end);
        std::map<std::string, int32_t> counts;
        const int subject = exceptionRecordTable().columnOf(&ExceptionRecordModel::subject);
        while (select.step()) addTo(counts, select.columnText(subject), 1);
        return counts;
    });
}

std::map<std::string, int32_t> EncryptedAppAwareDB::appExceptionCountsForDays(int32_t days) {
    return appExceptionCountsBetween(daysAgo(days), std::nullopt);
}

std::map<std::string, int32_t> EncryptedAppAwareDB::appExceptionCountsIn(int64_t start, int64_t span) {
    return appExceptionCountsBetween(start, rangeEnd(start, span));
}

int32_t EncryptedAppAwareDB::appExceptionCount(const std::string& appId, int32_t exceptionType, int64_t start,
                                               int64_t span) {
    return operate(int32_t{0}, [&](Storage& s) {
        Statement select = s.selectWhere(exceptionRecordTable().name(),
                                         "\"subject\" = ? AND \"subject_type\" = ? AND \"exception_type\" = ? "
                                         "AND \"timestamp\" >= ? AND \"timestamp\" < ?");
        select.bindText(1, appId);
        select.bindInt(2, kAppSubject);
        select.bindInt(3, exceptionType);
        select.bindInt64(4, start);
        select.bindInt64(5, rangeEnd(start, span));
        int32_t count = 0;
        while (select.step()) ++count;
        return count;
    });
}

std::vector<int32_t> EncryptedAppAwareDB::systemExceptionCountsBetween(int64_t from, std::optional<int64_t> end) {
    return operate(std::vector<int32_t>{}, [&](Storage& s) {
        Statement select = s.selectWhere(exceptionRecordTable().name(), subjectTypeSince(end));
        select.bindInt(1, kSystemSubject);
        select.bindInt64(2, from);
        if (end) select.bindInt64(3, *end);
        std::vector<int32_t> counts(3, 0);
        const int typeColumn = exceptionRecordTable().columnOf(&ExceptionRecordModel::exception_type);
        while (select.step()) {
            const int type = select.columnInt(typeColumn);
            if (type >= 1 && type <= 3) ++counts[static_cast<size_t>(type - 1)];
        }
        return counts;
    });
}

std::vector<int32_t> EncryptedAppAwareDB::systemExceptionCountsForDays(int32_t days) {
    return systemExceptionCountsBetween(daysAgo(days), std::nullopt);
}

std::vector<int32_t> EncryptedAppAwareDB::systemExceptionCountsIn(int64_t start, int64_t span) {
    return systemExceptionCountsBetween(start, rangeEnd(start, span));
}

std::vector<AppDiagnosticModel> EncryptedAppAwareDB::appRecordsIn(const std::string& appId, int64_t start,
                                                                  int64_t span) {
    return operate(std::vector<AppDiagnosticModel>{}, [&](Storage& s) {
        Statement select =
            s.selectWhere(appRecordTable().name(), "\"appid\" = ? AND \"timestamp\" >= ? AND \"timestamp\" <= ?");
        select.bindText(1, appId);
        select.bindInt64(2, start);
        select.bindInt64(3, rangeEnd(start, span));
        std::vector<AppDiagnosticModel> rows;
        while (select.step()) rows.push_back(appRecordTable().read(select));
        return rows;
    });
}

std::vector<ProcRunModel> EncryptedAppAwareDB::procRunsOverlapping(const std::string& appId, int64_t start,
                                                                   int64_t span) {
    return operate(std::vector<ProcRunModel>{}, [&](Storage& s) {
        // The index bounds only the end: a run that started at any time
        // before `start` may still be on (end_time is not indexed), so no
        // lower bound on create_time keeps every run that overlaps.
        Statement select =
            s.selectWhere(procRunTable().name(), "\"appid\" = ? AND \"create_time\" <= ? AND \"end_time\" >= ?");
        select.bindText(1, appId);
        select.bindInt64(2, rangeEnd(start, span));
        select.bindInt64(3, start);
        std::vector<ProcRunModel> rows;
        while (select.step()) rows.push_back(procRunTable().read(select));
        return rows;
    });
}

}  // namespace lxappaware
