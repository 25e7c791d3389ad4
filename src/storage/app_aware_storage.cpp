#include "storage/app_aware_storage.h"

#include "platform/text.h"

namespace lxappaware {

using sqlite_helper::ColumnDef;
using sqlite_helper::IndexDef;
using sqlite_helper::TableDef;

namespace {

ColumnDef key() { return {"id", "INTEGER", true}; }
ColumnDef integer(const char* name) { return {name, "INTEGER", false}; }
ColumnDef text(const char* name) { return {name, "TEXT", false}; }

}  // namespace

sqlite_helper::Schema appAwareSchema() {
    return {{
        IndexDef{"idx_timestamp", "system_score", {"timestamp"}},
        TableDef{"system_score", {key(), integer("timestamp"), integer("score"), integer("warn")}},
        IndexDef{"idx_usage_appid_ts", "app_usage_time", {"app_id", "timestamp"}},
        TableDef{"app_usage_time", {key(), text("app_id"), integer("timestamp"), integer("duration")}},
        IndexDef{"idx_exception_type_ts", "exception_record", {"subject_type", "timestamp"}},
        TableDef{"exception_record", {key(), text("subject"), integer("subject_type"), integer("timestamp"),
                                      integer("exception_type"), integer("exception_value")}},
        IndexDef{"idx_apprecord_appid_ts", "app_record", {"appid", "timestamp"}},
        TableDef{"app_record", {key(), text("appid"), integer("cpu"), integer("io"), integer("memory"),
                                integer("timestamp"), integer("exception_type")}},
        IndexDef{"idx_procrun_appid_ts", "proc_run", {"appid", "create_time"}},
        TableDef{"proc_run", {key(), text("appid"), integer("create_time"), integer("end_time")}},
    }};
}

sqlite_helper::Storage makeAppAwareStorage(const std::u16string& path) {
    return sqlite_helper::Storage(platform::utf16ToUtf8(path), appAwareSchema());
}

}  // namespace lxappaware
