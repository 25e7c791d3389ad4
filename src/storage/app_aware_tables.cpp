#include "storage/app_aware_tables.h"

namespace lxappaware {

using sqlite_helper::column;
using sqlite_helper::Table;

// Column order is table order (the order of CREATE TABLE); app_record's
// differs from its model's field order.

const Table<ProcRunModel>& procRunTable() {
    static const Table<ProcRunModel> table{
        "proc_run",
        {column<&ProcRunModel::id>("id", true), column<&ProcRunModel::appid>("appid"),
         column<&ProcRunModel::create_time>("create_time"), column<&ProcRunModel::end_time>("end_time")}};
    return table;
}

const Table<AppDiagnosticModel>& appRecordTable() {
    static const Table<AppDiagnosticModel> table{
        "app_record",
        {column<&AppDiagnosticModel::id>("id", true), column<&AppDiagnosticModel::appid>("appid"),
         column<&AppDiagnosticModel::cpu>("cpu"), column<&AppDiagnosticModel::io>("io"),
         column<&AppDiagnosticModel::memory>("memory"), column<&AppDiagnosticModel::timestamp>("timestamp"),
         column<&AppDiagnosticModel::exception_type>("exception_type")}};
    return table;
}

const Table<ExceptionRecordModel>& exceptionRecordTable() {
    static const Table<ExceptionRecordModel> table{
        "exception_record",
        {column<&ExceptionRecordModel::id>("id", true), column<&ExceptionRecordModel::subject>("subject"),
         column<&ExceptionRecordModel::subject_type>("subject_type"),
         column<&ExceptionRecordModel::timestamp>("timestamp"),
         column<&ExceptionRecordModel::exception_type>("exception_type"),
         column<&ExceptionRecordModel::exception_value>("exception_value")}};
    return table;
}

const Table<AppUsageTimeModel>& appUsageTimeTable() {
    static const Table<AppUsageTimeModel> table{
        "app_usage_time",
        {column<&AppUsageTimeModel::id>("id", true), column<&AppUsageTimeModel::app_id>("app_id"),
         column<&AppUsageTimeModel::timestamp>("timestamp"), column<&AppUsageTimeModel::duration>("duration")}};
    return table;
}

const Table<SystemScoreModel>& systemScoreTable() {
    static const Table<SystemScoreModel> table{
        "system_score",
        {column<&SystemScoreModel::id>("id", true), column<&SystemScoreModel::timestamp>("timestamp"),
         column<&SystemScoreModel::score>("score"), column<&SystemScoreModel::warn>("warn")}};
    return table;
}

}  // namespace lxappaware
