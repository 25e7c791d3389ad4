#include "host/log.h"

#include <lxsuite/base.h>
#include "host/base_library.h"

namespace lxappaware::host {

void writeLog(LogLevel level, const char* source, int line, const char* function, const std::string& text) {
    auto write = reinterpret_cast<lxsuite::WriteLogFn>(baseExport("writeLog"));
    if (!write) return;
    write(static_cast<int32_t>(level), source ? source : "", line, function ? function : "", text.c_str(), text.size());
}

}  // namespace lxappaware::host
