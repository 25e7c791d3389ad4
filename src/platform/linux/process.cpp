#include "platform/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include "platform/linux/dir_handle.h"
#include "platform/linux/proc_file.h"
#include "platform/linux/unique_fd.h"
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

// Moves past `count` blank-separated fields; the scan itself, as the stat
// line of every process is parsed twice a cycle.
void skipFields(std::string_view& text, int count) {
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        while (pos < text.size() && text[pos] != ' ') ++pos;
    }
    text.remove_prefix(pos);
}

// Fields after the command name, which may itself hold blanks and ')'; the
// last ')' ends it (memrchr: a scalar search back over the numbers cost more
// than the rest of the parse).
bool parseStat(std::string_view text, ProcessCounters& counters) {
    const void* close = memrchr(text.data(), ')', text.size());
    if (!close) return false;
    std::string_view rest = text.substr(static_cast<size_t>(static_cast<const char*>(close) - text.data()) + 1);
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

// Whether `file` names the program the link `exe` leads to.
bool namesSameFile(const char* file, const char* exe) {
    struct stat first {
    }, second{};
    return stat(file, &first) == 0 && stat(exe, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

uint64_t ioTotalOf(const char* buffer, long got) {
    if (got <= 0) return 0;
    const std::string_view text(buffer, static_cast<size_t>(got));
    return procfs::fieldValue(text, "rchar") + procfs::fieldValue(text, "wchar");
}

// The process files by name: "/proc/<pid>/<file>".
struct ProcPath {
    ProcPath(uint32_t pid, std::string_view file) {
        constexpr std::string_view proc = "/proc/";
        char* out = std::copy(proc.begin(), proc.end(), text);
        out = std::to_chars(out, text + sizeof text, pid).ptr;
        *out++ = '/';
        *std::copy(file.begin(), file.end(), out) = '\0';
    }
    char text[48];  // a 10-digit identifier and the longest name used fit
};

uint64_t readIoTotal(uint32_t pid) {
    char buffer[512];
    return ioTotalOf(buffer, procfs::readSmallFile(ProcPath(pid, "io").text, buffer, sizeof buffer));
}

// Length in UTF-16 characters, as utf8ToUtf16 would make it.
size_t utf16Length(std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? text.size() : utf8ToUtf16(text).size();
}

std::string imagePathOf(uint32_t pid) {
    const ProcPath exe(pid, "exe");
    char target[4096];
    const ssize_t length = readlink(exe.text, target, sizeof target - 1);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target - 1) return {};
    target[length] = '\0';
    std::string_view image8(target, static_cast<size_t>(length));
    if (image8.ends_with(kDeletedSuffix) && !namesSameFile(target, exe.text))
        image8.remove_suffix(kDeletedSuffix.size());
    // The limit is the Windows one, in UTF-16 characters.
    if (utf16Length(image8) > kMaxImagePath) return {};
    return std::string(image8);
}

SystemError countersFrom(const char* stat, long got, ProcessCounters& counters) {
    if (got < 0) return static_cast<int>(-got);
    if (!parseStat(std::string_view(stat, static_cast<size_t>(got)), counters)) return EINVAL;
    return 0;
}

// Reads the whole small procfs file behind `fd` from its start; the byte
// count or -errno, the buffer NUL-terminated.
long preadSmallFile(int fd, char* buffer, size_t size) {
    ssize_t got;
    do {
        got = pread(fd, buffer, size - 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -errno;
    buffer[got] = '\0';
    return static_cast<long>(got);
}

// The descriptors all HeldProcess objects of this process may keep open
// together, and how many they keep: the rest of the limit stays free for
// everything else, so a sampler never starves the program hosting it.
std::atomic<int64_t> g_heldShare{-1};
std::atomic<int64_t> g_heldCount{0};
constexpr int64_t kDescriptorsPerHeld = 2;

int64_t heldShare() {
    int64_t share = g_heldShare.load(std::memory_order_relaxed);
    if (share >= 0) return share;
    rlimit limit{};
    share = 0;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        const int64_t soft = limit.rlim_cur == RLIM_INFINITY ? INT64_C(1) << 20 : static_cast<int64_t>(limit.rlim_cur);
        const int64_t reserve = soft / 4 > 256 ? soft / 4 : 256;
        share = soft > reserve ? soft - reserve : 0;
    }
    g_heldShare.store(share, std::memory_order_relaxed);
    return share;
}

bool takeHeldShare() {
    const int64_t share = heldShare();
    int64_t count = g_heldCount.load(std::memory_order_relaxed);
    do {
        if (count + kDescriptorsPerHeld > share) return false;
    } while (!g_heldCount.compare_exchange_weak(count, count + kDescriptorsPerHeld, std::memory_order_relaxed));
    return true;
}

void giveBackHeldShare() { g_heldCount.fetch_sub(kDescriptorsPerHeld, std::memory_order_relaxed); }

// The limit turned out lower than the share (lowered since, or taken by
// others): hold no more than half of what is held now.
void shrinkHeldShare() {
    const int64_t count = g_heldCount.load(std::memory_order_relaxed);
    g_heldShare.store(count / 2, std::memory_order_relaxed);
}

bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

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
    char buffer[1024];
    ProcessCounters read;
    if (const SystemError error =
            countersFrom(buffer, procfs::readSmallFile(ProcPath(pid, "stat").text, buffer, sizeof buffer), read))
        return error;
    read.ioTotal = readIoTotal(pid);
    counters = read;
    return 0;
}

std::string processImagePath(uint32_t pid) { return imagePathOf(pid); }

// stat and io of one process. A file that could not be opened (io of a
// process we may not trace) stays -1 and reads as it would by name.
struct HeldProcess::Handles {
    UniqueFd stat;
    UniqueFd io;
    ~Handles() { giveBackHeldShare(); }
};

HeldProcess::HeldProcess() = default;
HeldProcess::~HeldProcess() = default;
HeldProcess::HeldProcess(HeldProcess&& other) noexcept = default;
HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept = default;

bool HeldProcess::held() const { return handles_ != nullptr; }

void HeldProcess::release() { handles_.reset(); }

SystemError HeldProcess::readFirst(uint32_t pid, ProcessCounters& counters, std::string& image) {
    release();
    const auto byName = [&] {
        const SystemError error = readProcessCounters(pid, counters);
        if (error == 0) image = processImagePath(pid);
        return error;
    };
    if (!takeHeldShare()) return byName();
    auto handles = std::make_unique<Handles>();

    handles->stat = UniqueFd(open(ProcPath(pid, "stat").text, O_RDONLY | O_CLOEXEC));
    if (!handles->stat) {
        const int error = errno;
        if (!outOfDescriptors(error)) return error;  // gone, as by name
        shrinkHeldShare();
        handles.reset();
        return byName();
    }
    handles->io = UniqueFd(open(ProcPath(pid, "io").text, O_RDONLY | O_CLOEXEC));
    if (!handles->io && outOfDescriptors(errno)) {
        shrinkHeldShare();
        handles.reset();
        return byName();
    }
    std::string link = imagePathOf(pid);

    // Read after the names were resolved: stat reads only while its process
    // lives, and while it lives no other process can have its identifier, so
    // io and the link are that very process's.
    char stat[1024];
    ProcessCounters read;
    if (const SystemError error = countersFrom(stat, preadSmallFile(handles->stat.get(), stat, sizeof stat), read))
        return error;
    char io[512];
    read.ioTotal = handles->io ? ioTotalOf(io, preadSmallFile(handles->io.get(), io, sizeof io)) : 0;
    image = std::move(link);
    counters = read;
    handles_ = std::move(handles);
    return 0;
}

SystemError HeldProcess::readAgain(ProcessCounters& counters) {
    if (!handles_) return ESRCH;
    char stat[1024];
    ProcessCounters read;
    if (const SystemError error = countersFrom(stat, preadSmallFile(handles_->stat.get(), stat, sizeof stat), read))
        return error;
    char io[512];
    read.ioTotal = handles_->io ? ioTotalOf(io, preadSmallFile(handles_->io.get(), io, sizeof io)) : 0;
    counters = read;
    return 0;
}

}  // namespace lxappaware::platform
