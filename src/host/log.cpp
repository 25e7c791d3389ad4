#include "host/log.h"

#include <mutex>
#include <lxsuite/base.h>
#include "host/base_library.h"

namespace lxappaware::host {

namespace {

// The monitor logs a line per process per cycle: the export is looked up
// again only when it was missing or a module may have been unloaded since,
// which gives what a lookup at each call would give.
lxsuite::WriteLogFn writeLogExport() {
    struct Found {
        std::mutex guard;
        lxsuite::WriteLogFn write = nullptr;
        uint64_t atUnloads = 0;
    };
    static Found& found = *new Found;  // never destroyed: timer threads may log until the end
    const uint64_t unloads = platform::moduleUnloadCount();
    std::lock_guard<std::mutex> hold(found.guard);
    if (!found.write || unloads != found.atUnloads) {
        found.write = reinterpret_cast<lxsuite::WriteLogFn>(baseExport("writeLog"));
        found.atUnloads = unloads;
    }
    return found.write;
}

}  // namespace

void writeLog(LogLevel level, const char* source, int line, const char* function, const std::string& text) {
    auto write = writeLogExport();
    if (!write) return;
    write(static_cast<int32_t>(level), source ? source : "", line, function ? function : "", text.c_str(), text.size());
}

}  // namespace lxappaware::host
