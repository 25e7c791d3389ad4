#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include "platform/linux/dir_handle.h"
#include "platform/linux/proc_file.h"
#include "platform/text.h"

namespace lxappaware::platform {

namespace {

constexpr size_t kMaxImagePath = 259;

uint64_t pageSize() {
    static const uint64_t size = [] {
        const long value = sysconf(_SC_PAGESIZE);
        return value > 0 ? static_cast<uint64_t>(value) : 4096;
    }();
    return size;
}

// A procfs process folder name: decimal digits only.
bool parsePid(const char* name, uint32_t& pid) {
    if (*name == '\0') return false;
    uint64_t value = 0;
    for (const char* c = name; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(*c - '0');
        if (value > UINT32_MAX) return false;
    }
    pid = static_cast<uint32_t>(value);
    return true;
}

void skipFields(std::string_view& text, int count) {
    for (int i = 0; i < count; ++i) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        const size_t end = text.find(' ');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
}

// Fields after the command name, which may itself hold blanks and ')'.
bool parseStat(std::string_view text, ProcessCounters& counters) {
    const size_t close = text.rfind(')');
    if (close == std::string_view::npos) return false;
    std::string_view rest = text.substr(close + 1);
    skipFields(rest, 11);  // state .. cmajflt (fields 3..13)
    const uint64_t utime = procfs::parseUnsigned(rest);
    const uint64_t stime = procfs::parseUnsigned(rest);
    skipFields(rest, 6);  // cutime .. itrealvalue (16..21)
    const uint64_t start = procfs::parseUnsigned(rest);
    skipFields(rest, 1);  // vsize
    const uint64_t rssPages = procfs::parseUnsigned(rest);
    counters.creationTime = start;
    counters.cpuTime = procfs::ticksTo100ns(utime + stime);
    counters.workingSet = rssPages * pageSize();
    return true;
}

// procfs appends this to the link of a program whose file was removed or
// replaced since it started (as a package upgrade does).
constexpr std::string_view kDeletedSuffix = " (deleted)";

bool namesSameFile(const char* a, const char* b) {
    struct stat first {
    }, second{};
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

uint64_t readIoTotal(uint32_t pid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%u/io", pid);
    char buffer[512];
    if (procfs::readSmallFile(path, buffer, sizeof buffer) <= 0) return 0;
    const std::string_view text(buffer);
    return procfs::fieldValue(text, "rchar") + procfs::fieldValue(text, "wchar");
}

}  // namespace

SystemError listProcessIds(std::vector<uint32_t>& pids) {
    pids.clear();
    DirHandle proc(opendir("/proc"));
    if (!proc.get()) return errno;
    while (dirent* entry = readdir(proc.get())) {
        uint32_t pid = 0;
        if (parsePid(entry->d_name, pid)) pids.push_back(pid);
    }
    return 0;
}

SystemError readProcessCounters(uint32_t pid, ProcessCounters& counters) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
    char buffer[1024];
    const long got = procfs::readSmallFile(path, buffer, sizeof buffer);
    if (got < 0) return static_cast<int>(-got);
    ProcessCounters read;
    if (!parseStat(std::string_view(buffer, static_cast<size_t>(got)), read)) return EINVAL;
    read.ioTotal = readIoTotal(pid);
    counters = read;
    return 0;
}

std::string processImagePath(uint32_t pid) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%u/exe", pid);
    char target[4096];
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target - 1) return {};
    target[length] = '\0';
    std::string_view image8(target, static_cast<size_t>(length));
    if (image8.ends_with(kDeletedSuffix) && !namesSameFile(target, path)) image8.remove_suffix(kDeletedSuffix.size());
    // The limit is the Windows one, in UTF-16 characters.
    if (utf8ToUtf16(image8).size() > kMaxImagePath) return {};
    return std::string(image8);
}

}  // namespace lxappaware::platform
