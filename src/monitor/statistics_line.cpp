/*
 * Reduces an application's usage to 32-bit figures against the window's totals, then joins them
 * with its identity, the time and the host description into one line.
 */
#include "monitor/statistics_line.h"

#include "monitor/host_description.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace lxappaware {

std::string statisticsLine(const AppInfo& app, const SystemTotals& totals, int64_t now) {
    const int32_t cpu = wrap32(percentOf(app.cpu, totals.cpuTotal));
    // Only the low eight bits survive, so 300 percent would print as 44.
    const int32_t memory = percentByte(app.memory, totals.physTotal);
    const int32_t io = mebibytes32(app.io);
    // Ill-formed bytes in the file name are replaced, which keeps them out of the line.
    std::string line = platform::wellFormedUtf8(platform::fileNamePart(app.path));
    line += '|';
    line += app.appId;
    line += '|';
    line += std::to_string(now);
    line += '|';
    line += platform::utf16ToUtf8(hostDescription());
    line += '|';
    line += std::to_string(cpu);
    line += '|';
    line += std::to_string(memory);
    line += '|';
    line += std::to_string(io);
    return line;
}

}  // namespace lxappaware
