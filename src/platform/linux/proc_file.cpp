#include "platform/linux/proc_file.h"
#include "platform/linux/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace lxappaware::platform::procfs {

namespace {

uint64_t clockTicksPerSecond() {
    static const uint64_t ticks = [] {
        const long value = sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<uint64_t>(value) : 100;
    }();
    return ticks;
}

}  // namespace

long readSmallFile(const char* path, char* buffer, size_t size) {
    if (size == 0) return -EINVAL;
    UniqueFd fd(open(path, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return -errno;
    // procfs fills the whole buffer unless the file ends first, so one read
    // is the whole file: a second one would only find the end, at the cost
    // of a system call per file per process per snapshot.
    ssize_t got;
    do {
        got = read(fd.get(), buffer, size - 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -errno;
    buffer[got] = '\0';
    return static_cast<long>(got);
}

uint64_t parseUnsigned(std::string_view& text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    uint64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        ++pos;
    }
    text.remove_prefix(pos);
    return value;
}

uint64_t fieldValue(std::string_view text, std::string_view name) {
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::string_view line = text.substr(lineStart, text.find('\n', lineStart) - lineStart);
        if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ':') {
            std::string_view rest = line.substr(name.size() + 1);
            return parseUnsigned(rest);
        }
        const size_t next = text.find('\n', lineStart);
        if (next == std::string_view::npos) break;
        lineStart = next + 1;
    }
    return 0;
}

uint64_t ticksTo100ns(uint64_t ticks) {
    const uint64_t perSecond = clockTicksPerSecond();
    return ticks / perSecond * 10000000ULL + ticks % perSecond * 10000000ULL / perSecond;
}

}  // namespace lxappaware::platform::procfs
