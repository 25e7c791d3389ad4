#include "storage/app_aware_storage.h"

#include "platform/text.h"
#include "storage/app_aware_tables.h"

namespace lxappaware {

using sqlite_helper::IndexDef;

sqlite_helper::Schema appAwareSchema() {
    return {{
        IndexDef{"idx_timestamp", "system_score", {"timestamp"}},
        systemScoreTable().definition(),
        IndexDef{"idx_usage_appid_ts", "app_usage_time", {"app_id", "timestamp"}},
        appUsageTimeTable().definition(),
        IndexDef{"idx_exception_type_ts", "exception_record", {"subject_type", "timestamp"}},
        exceptionRecordTable().definition(),
        IndexDef{"idx_apprecord_appid_ts", "app_record", {"appid", "timestamp"}},
        appRecordTable().definition(),
        IndexDef{"idx_procrun_appid_ts", "proc_run", {"appid", "create_time"}},
        procRunTable().definition(),
    }};
}

sqlite_helper::Storage makeAppAwareStorage(const std::u16string& path) {
    return sqlite_helper::Storage(platform::utf16ToUtf8(path), appAwareSchema());
}

}  // namespace lxappaware
