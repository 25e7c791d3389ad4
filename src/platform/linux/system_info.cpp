/*
 * Reads CPU times, memory sizes and the processor name from procfs text, and the processor count
 * from sysconf. Each procfs reader fills a stack buffer with one readSmallFile call and picks its
 * values out by position or by key. The readers that return an error code leave the caller's
 * structure untouched on failure.
 */
#include "platform/system_info.h"

#include <unistd.h>
#include <cerrno>
#include <string_view>
#include "platform/linux/proc_file.h"

namespace lxappaware::platform {

SystemError readSystemTimes(SystemTimes& times) {
    char buffer[1024];
    const long got = procfs::readSmallFile("/proc/stat", buffer, sizeof buffer);
    if (got < 0) return static_cast<int>(-got);
    std::string_view line(buffer, static_cast<size_t>(got));
    // The blank matters: "cpu " is the line summed over all processors, while "cpu0" and the like
    // are single ones.
    if (!line.starts_with("cpu ")) return EINVAL;
    line.remove_prefix(4);
    // Each call advances the view past its number, so these reads must stay in the order of the
    // columns.
    const uint64_t user = procfs::parseUnsigned(line);
    const uint64_t nice = procfs::parseUnsigned(line);
    const uint64_t system = procfs::parseUnsigned(line);
    const uint64_t idle = procfs::parseUnsigned(line);
    const uint64_t iowait = procfs::parseUnsigned(line);
    const uint64_t irq = procfs::parseUnsigned(line);
    const uint64_t softirq = procfs::parseUnsigned(line);
    // Guest time is already part of user time; stolen time was never ours.
    const uint64_t idleTicks = idle + iowait;
    times.idle = procfs::ticksTo100ns(idleTicks);
    // Kernel time includes idle time, so busy time is kernel + user - idle. With user 10, system
    // 5, idle 80, iowait 5 and the rest 0, idle is 85 ticks, kernel 90 and user 10, which leaves
    // 15 busy.
    times.kernel = procfs::ticksTo100ns(system + irq + softirq + idleTicks);
    times.user = procfs::ticksTo100ns(user + nice);
    return 0;
}

SystemError readMemoryStatus(MemoryStatus& status) {
    char buffer[4096];
    const long got = procfs::readSmallFile("/proc/meminfo", buffer, sizeof buffer);
    if (got < 0) return static_cast<SystemError>(-got);
    const std::string_view text(buffer);
    const uint64_t totalKb = procfs::fieldValue(text, "MemTotal");
    // fieldValue gives 0 for a missing key, so a zero total counts as unreadable. A missing
    // MemAvailable is no error and reads as 0.
    if (totalKb == 0) return EINVAL;
    status.totalPhysical = totalKb * 1024;
    status.availablePhysical = procfs::fieldValue(text, "MemAvailable") * 1024;
    return 0;
}

std::string processorName() {
    char buffer[8192];
    if (procfs::readSmallFile("/proc/cpuinfo", buffer, sizeof buffer) <= 0) return {};
    const std::string_view text(buffer);
    // The first match is enough, so it does not matter if the buffer cuts off later processors'
    // entries.
    const size_t key = text.find("model name");
    if (key == std::string_view::npos) return {};
    const size_t colon = text.find(':', key);
    if (colon == std::string_view::npos) return {};
    const size_t end = text.find('\n', colon);
    std::string_view name =
        text.substr(colon + 1, end == std::string_view::npos ? std::string_view::npos : end - colon - 1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return std::string(name);
}

uint32_t processorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

std::string operatingSystemName() { return "Unknown"; }

}  // namespace lxappaware::platform
