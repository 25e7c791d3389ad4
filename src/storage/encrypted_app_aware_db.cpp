#include "storage/encrypted_app_aware_db.h"

#include <limits>
#include <optional>
#include "host/log.h"
#include "platform/text.h"
#include "storage/database_lock_name.h"
#include "storage/ip_critical_section_guard.h"
#include "storage/transaction_guard.h"
#include "util/clock.h"

namespace lxappaware {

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

// Columns in table order: id first, then as the schema declares them.

SystemScoreModel readSystemScore(const Statement& row) {
    SystemScoreModel m;
    m.id = row.columnInt64(0);
    m.timestamp = row.columnInt64(1);
    m.score = row.columnInt(2);
    m.warn = row.columnInt(3);
    return m;
}

AppUsageTimeModel readUsage(const Statement& row) {
    AppUsageTimeModel m;
    m.id = row.columnInt64(0);
    m.app_id = row.columnText(1);
    m.timestamp = row.columnInt64(2);
    m.duration = row.columnInt64(3);
    return m;
}

AppDiagnosticModel readAppRecord(const Statement& row) {
    AppDiagnosticModel m;
    m.id = row.columnInt64(0);
    m.appid = row.columnText(1);
    m.cpu = row.columnInt(2);
    m.io = row.columnInt(3);
    m.memory = row.columnInt(4);
    m.timestamp = row.columnInt64(5);
    m.exception_type = row.columnInt(6);
    return m;
}

ProcRunModel readProcRun(const Statement& row) {
    ProcRunModel m;
    m.id = row.columnInt64(0);
    m.appid = row.columnText(1);
    m.create_time = row.columnInt64(2);
    m.end_time = row.columnInt64(3);
    return m;
}

void bindAppRecord(Statement& s, const AppDiagnosticModel& m) {
    s.bindText(1, m.appid);
    s.bindInt(2, m.cpu);
    s.bindInt(3, m.io);
    s.bindInt(4, m.memory);
    s.bindInt64(5, m.timestamp);
    s.bindInt(6, m.exception_type);
}

void bindProcRun(Statement& s, const ProcRunModel& m) {
    s.bindText(1, m.appid);
    s.bindInt64(2, m.create_time);
    s.bindInt64(3, m.end_time);
}

void bindExceptionRecord(Statement& s, const ExceptionRecordModel& m) {
    s.bindText(1, m.subject);
    s.bindInt(2, m.subject_type);
    s.bindInt64(3, m.timestamp);
    s.bindInt(4, m.exception_type);
    s.bindInt(5, m.exception_value);
}

void bindUsage(Statement& s, const AppUsageTimeModel& m) {
    s.bindText(1, m.app_id);
    s.bindInt64(2, m.timestamp);
    s.bindInt64(3, m.duration);
}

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

// exception_record: id, subject, subject_type, timestamp, exception_type, value
constexpr int kSubjectColumn = 1;
constexpr int kExceptionTypeColumn = 4;

}  // namespace

EncryptedAppAwareDB::EncryptedAppAwareDB(const std::u16string& path, const std::string& key)
    : storage_t(makeAppAwareStorage(path), makeDatabaseLockName(path), key) {
    host::writeLog(host::LogLevel::Error, "storage/storage", __LINE__, "AppAwareDB::AppAwareDB",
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

void EncryptedAppAwareDB::insertAppRecords(const std::vector<AppDiagnosticModel>& rows) {
    operate(0, [&](Storage& s) {
        TransactionGuard transaction(s.connection());
        Statement insert = s.prepareInsert("app_record");
        for (const AppDiagnosticModel& row : rows) {
            bindAppRecord(insert, row);
            runOnce(insert);
        }
        transaction.commit();
        return 0;
    });
}

void EncryptedAppAwareDB::saveProcRuns(const std::vector<ProcRunModel>& runs) {
    operate(0, [&](Storage& s) {
        TransactionGuard transaction(s.connection());
        Statement find = s.selectWhere("proc_run", "\"appid\" = ? AND \"create_time\" = ?");
        Statement insert = s.prepareInsert("proc_run");
        Statement update = s.prepareUpdateById("proc_run");
        for (const ProcRunModel& run : runs) {
            find.bindText(1, run.appid);
            find.bindInt64(2, run.create_time);
            const bool stored = find.step();
            ProcRunModel row = stored ? readProcRun(find) : run;
            find.reset();
            if (!stored) {
                bindProcRun(insert, run);
                runOnce(insert);
                continue;
            }
            row.end_time = run.end_time;
            bindProcRun(update, row);
            update.bindInt64(4, row.id);
            runOnce(update);
        }
        transaction.commit();
        return 0;
    });
}

void EncryptedAppAwareDB::insertSystemScore(const SystemScoreModel& row) {
    operate(0, [&](Storage& s) {
        Statement insert = s.prepareInsert("system_score");
        insert.bindInt64(1, row.timestamp);
        insert.bindInt(2, row.score);
        insert.bindInt(3, row.warn);
        insert.step();
        return 0;
    });
}

void EncryptedAppAwareDB::insertExceptionRecords(const std::vector<ExceptionRecordModel>& rows) {
    operate(0, [&](Storage& s) {
        TransactionGuard transaction(s.connection());
        Statement insert = s.prepareInsert("exception_record");
        for (const ExceptionRecordModel& row : rows) {
            bindExceptionRecord(insert, row);
            runOnce(insert);
        }
        transaction.commit();
        return 0;
    });
}

void EncryptedAppAwareDB::addUsageTime(const std::string& appId, int64_t dayStart) {
    operate(0, [&](Storage& s) {
        Statement find = s.selectWhere("app_usage_time", "\"app_id\" = ? AND \"timestamp\" = ?");
        find.bindText(1, appId);
        find.bindInt64(2, dayStart);
        if (!find.step()) {
            Statement insert = s.prepareInsert("app_usage_time");
            bindUsage(insert, AppUsageTimeModel{0, appId, dayStart, 1});
            insert.step();
            return 0;
        }
        AppUsageTimeModel row = readUsage(find);
        find.reset();
        row.duration += 1;
        Statement update = s.prepareUpdateById("app_usage_time");
        bindUsage(update, row);
        update.bindInt64(4, row.id);
        update.step();
        return 0;
    });
}

// Readers.

std::vector<SystemScoreModel> EncryptedAppAwareDB::systemScoresSince(int64_t from) {
    return operate(std::vector<SystemScoreModel>{}, [&](Storage& s) {
        Statement select = s.selectWhere("system_score", "\"timestamp\" >= ?");
        select.bindInt64(1, from);
        std::vector<SystemScoreModel> rows;
        while (select.step()) rows.push_back(readSystemScore(select));
        return rows;
    });
}

std::vector<SystemScoreModel> EncryptedAppAwareDB::systemScoresIn(int64_t start, int64_t span) {
    return operate(std::vector<SystemScoreModel>{}, [&](Storage& s) {
        Statement select = s.selectWhere("system_score", "\"timestamp\" >= ? AND \"timestamp\" < ?");
        select.bindInt64(1, start);
        select.bindInt64(2, rangeEnd(start, span));
        std::vector<SystemScoreModel> rows;
        while (select.step()) rows.push_back(readSystemScore(select));
        return rows;
    });
}

int64_t EncryptedAppAwareDB::totalUsageTime(const std::string& appId) {
    return operate(int64_t{0}, [&](Storage& s) {
        Statement select = s.selectWhere("app_usage_time", "\"app_id\" = ?");
        select.bindText(1, appId);
        int64_t total = 0;
        while (select.step()) total += select.columnInt64(3);
        return total;
    });
}

std::map<std::string, int64_t> EncryptedAppAwareDB::usageSince(int64_t from) {
    return operate(std::map<std::string, int64_t>{}, [&](Storage& s) {
        Statement select = s.selectWhere("app_usage_time", "\"timestamp\" >= ?");
        select.bindInt64(1, from);
        std::map<std::string, int64_t> sums;
        while (select.step()) addTo(sums, select.columnText(1), select.columnInt64(3));
        return sums;
    });
}

std::map<std::string, int64_t> EncryptedAppAwareDB::usageTimeByAppForDays(int32_t days) {
    return usageSince(daysAgo(days));
}

std::map<std::string, int64_t> EncryptedAppAwareDB::usageTimeByAppSince(int64_t from) {
    return usageSince(from);
}

std::map<std::string, int32_t> EncryptedAppAwareDB::appExceptionCountsBetween(int64_t from, std::optional<int64_t> end) {
    return operate(std::map<std::string, int32_t>{}, [&](Storage& s) {
        Statement select = s.selectWhere("exception_record", subjectTypeSince(end));
        select.bindInt(1, kAppSubject);
        select.bindInt64(2, from);
        if (end) select.bindInt64(3, *end);
        std::map<std::string, int32_t> counts;
        while (select.step()) addTo(counts, select.columnText(kSubjectColumn), 1);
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
        Statement select = s.selectWhere("exception_record",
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
        Statement select = s.selectWhere("exception_record", subjectTypeSince(end));
        select.bindInt(1, kSystemSubject);
        select.bindInt64(2, from);
        if (end) select.bindInt64(3, *end);
        std::vector<int32_t> counts(3, 0);
        while (select.step()) {
            const int type = select.columnInt(kExceptionTypeColumn);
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
            s.selectWhere("app_record", "\"appid\" = ? AND \"timestamp\" >= ? AND \"timestamp\" <= ?");
        select.bindText(1, appId);
        select.bindInt64(2, start);
        select.bindInt64(3, rangeEnd(start, span));
        std::vector<AppDiagnosticModel> rows;
        while (select.step()) rows.push_back(readAppRecord(select));
        return rows;
    });
}

std::vector<ProcRunModel> EncryptedAppAwareDB::procRunsOverlapping(const std::string& appId, int64_t start,
                                                                   int64_t span) {
    return operate(std::vector<ProcRunModel>{}, [&](Storage& s) {
        Statement select =
            s.selectWhere("proc_run", "\"appid\" = ? AND \"create_time\" <= ? AND \"end_time\" >= ?");
        select.bindText(1, appId);
        select.bindInt64(2, rangeEnd(start, span));
        select.bindInt64(3, start);
        std::vector<ProcRunModel> rows;
        while (select.step()) rows.push_back(readProcRun(select));
        return rows;
    });
}

}  // namespace lxappaware
