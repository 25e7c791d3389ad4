// One plain structure per table. The fields need not follow the table's
// column order (AppDiagnosticModel's do not): storage/app_aware_tables.cpp
// binds each column to its member by name.
#pragma once
#include <cstdint>
#include <string>

namespace lxappaware {

struct ProcRunModel {
    int64_t id = 0;
    std::string appid;
    int64_t create_time = 0;
    int64_t end_time = 0;
    bool flag = false;  // not a column: never written or read
};

struct AppDiagnosticModel {
    int64_t id = 0;
    std::string appid;
    int64_t timestamp = 0;
    int cpu = 0;
    int io = 0;
    int memory = 0;
    int exception_type = 0;
};

struct ExceptionRecordModel {
    int64_t id = 0;
    std::string subject;
    int subject_type = 0;
    int64_t timestamp = 0;
    int exception_type = 0;
    int exception_value = 0;
};

struct AppUsageTimeModel {
    int64_t id = 0;
    std::string app_id;
    int64_t timestamp = 0;
    int64_t duration = 0;
};

struct SystemScoreModel {
    int64_t id = 0;
    int64_t timestamp = 0;
    int score = 0;
    int warn = 0;
};

}  // namespace lxappaware
