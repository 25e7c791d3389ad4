#include "host/log_batch.h"

#include "platform/module.h"

namespace lxappaware::host {

namespace {
constexpr const char* kBaseLibrary = "lxbase.dll";
}  // namespace

LogBatch::LogBatch(HostServices& services) : services_(services) {
    unloads_ = platform::moduleUnloadCount();
    auto begin = reinterpret_cast<lxsuite::BeginLogBatchFn>(services_.hostExport(kBaseLibrary, "BeginLogBatch"));
    auto end = reinterpret_cast<lxsuite::EndLogBatchFn>(services_.hostExport(kBaseLibrary, "EndLogBatch"));
    if (!begin || !end) return;
    begin();
    end_ = end;
}

LogBatch::~LogBatch() {
    if (!end_) return;
    try {
        // A base library unloaded meanwhile took its batch with it; one loaded
        // since ignores an end it has no begin for.
        if (platform::moduleUnloadCount() != unloads_) {
            end_ = reinterpret_cast<lxsuite::EndLogBatchFn>(services_.hostExport(kBaseLibrary, "EndLogBatch"));
        }
        if (end_) end_();
    } catch (...) {
        // An unended batch is still written by 8 KiB, errors and at exit.
    }
}

}  // namespace lxappaware::host
