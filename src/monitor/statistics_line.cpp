#include "monitor/statistics_line.h"

#include "monitor/host_description.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace lxappaware {

std::string statisticsLine(const AppInfo& app, const SystemTotals& totals, int64_t now) {
    const auto cpu = static_cast<int32_t>(static_cast<uint32_t>(percentOf(app.cpu, totals.cpuTotal)));
    const auto memory = static_cast<int32_t>(static_cast<uint8_t>(percentOf(app.memory, totals.physTotal)));
    const auto io = static_cast<int32_t>(static_cast<uint32_t>(app.io >> 20));
    std::string line = platform::utf16ToUtf8(platform::fileNamePart(app.path));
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
