#include "platform/process.h"

#include <windows.h>
#include <winternl.h>
#include <psapi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>
#include "platform/windows/unique_handle.h"
#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

namespace {

using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

constexpr ULONG kSystemProcessInformation = 5;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
constexpr ULONG kFirstBufferSize = 4096;
constexpr DWORD kMaxImagePath = 259;

QuerySystemInformation querySystemInformation() {
    static const QuerySystemInformation query = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<QuerySystemInformation>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                     : nullptr;
    }();
    return query;
}

// One buffer for the process: it only grows, so a steady system needs one
// system call per listing. Listings of several samplers take turns. The
// working sets of the latest listing are kept, by identifier, for the
// readings that follow it: the list's own figure needs no right beyond
// the query access every reading opens with.
struct Snapshot {
    std::mutex mutex;
    std::vector<std::byte> buffer;
    std::vector<std::pair<uint32_t, uint64_t>> workingSets;
};

Snapshot& snapshot() {
    // Never destroyed: samplers on timer threads may list until the end.
    static Snapshot& shared = *new Snapshot;
    return shared;
}

// Fills the buffer with the system process list; grows it and asks again
// while the system reports it too small.
NTSTATUS querySystemProcesses(QuerySystemInformation query, std::vector<std::byte>& buffer) {
    for (;;) {
        ULONG needed = 0;
        if (!buffer.empty()) {
            const NTSTATUS status = query(kSystemProcessInformation, buffer.data(),
                                          static_cast<ULONG>(buffer.size()), &needed);
            if (status >= 0) return status;
            if (status != kInfoLengthMismatch) return status;
        }
        const size_t wanted = needed != 0 ? needed : kFirstBufferSize;
        if (wanted > buffer.size()) {
            buffer.clear();
            buffer.shrink_to_fit();
            buffer.resize(wanted);
        }
    }
}

uint64_t fileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// From the latest listing; a process it did not show is asked itself.
uint64_t workingSetOf(uint32_t pid, HANDLE process) {
    {
        Snapshot& shared = snapshot();
        std::lock_guard guard(shared.mutex);
        const auto& sets = shared.workingSets;
        const auto found = std::lower_bound(sets.begin(), sets.end(), std::make_pair(pid, uint64_t{0}));
        if (found != sets.end() && found->first == pid) return found->second;
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    return GetProcessMemoryInfo(process, &memory, sizeof memory) ? memory.WorkingSetSize : 0;
}

}  // namespace

SystemError listProcessIds(std::vector<uint32_t>& pids) {
    pids.clear();
    const QuerySystemInformation query = querySystemInformation();
    if (!query) return ERROR_PROC_NOT_FOUND;
    Snapshot& shared = snapshot();
    std::lock_guard guard(shared.mutex);
    shared.workingSets.clear();
    try {
        const NTSTATUS status = querySystemProcesses(query, shared.buffer);
        if (status < 0) return static_cast<SystemError>(status);
        const std::byte* const base = shared.buffer.data();
        const size_t size = shared.buffer.size();
        for (size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= size;) {
            SYSTEM_PROCESS_INFORMATION entry;
            std::memcpy(&entry, base + offset, sizeof entry);
            const auto pid = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId));
            // An entry with neither an identifier nor a thread is no process.
            if (pid != 0 || entry.NumberOfThreads != 0) {
                pids.push_back(pid);
                shared.workingSets.emplace_back(pid, entry.VirtualMemoryCounters.WorkingSetSize);
            }
            if (entry.NextEntryOffset == 0) break;
            offset += entry.NextEntryOffset;
        }
    } catch (const std::bad_alloc&) {
        pids.clear();
        shared.workingSets.clear();
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    std::sort(shared.workingSets.begin(), shared.workingSets.end());
    return 0;
}

SystemError readProcessCounters(uint32_t pid, ProcessCounters& counters) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process) return static_cast<SystemError>(GetLastError());
    FILETIME creation{}, exit{}, kernel{}, user{};
    // Without its times a process would be measured with made-up processor
    // time: it is not measured at all.
    if (!GetProcessTimes(process.get(), &creation, &exit, &kernel, &user))
        return static_cast<SystemError>(GetLastError());
    ProcessCounters read;
    read.creationTime = fileTimeValue(creation);
    read.cpuTime = fileTimeValue(kernel) + fileTimeValue(user);
    // A failed read counts as no transfer.
    IO_COUNTERS io{};
    GetProcessIoCounters(process.get(), &io);
    read.ioTotal = io.ReadTransferCount + io.WriteTransferCount + io.OtherTransferCount;
    read.workingSet = workingSetOf(pid, process.get());
    counters = read;
    return 0;
}

std::string processImagePath(uint32_t pid) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process) return {};
    wchar_t image[kMaxImagePath + 1] = {};
    DWORD length = kMaxImagePath + 1;
    if (!QueryFullProcessImageNameW(process.get(), 0, image, &length) || length > kMaxImagePath) return {};
    return fromWide(std::wstring_view(image, length));
}

}  // namespace lxappaware::platform

namespace lxappaware::platform {

// Windows gives no cheaper second reading through a kept handle than by
// identifier, and a process handle would itself pin the identifier: nothing
// is held, and the second reading goes by identifier, checked against the
// creation time as before.
struct HeldProcess::Handles {};

HeldProcess::HeldProcess() = default;
HeldProcess::~HeldProcess() = default;
HeldProcess::HeldProcess(HeldProcess&& other) noexcept = default;
HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept = default;

bool HeldProcess::held() const { return false; }

void HeldProcess::release() { handles_.reset(); }

SystemError HeldProcess::readFirst(uint32_t pid, ProcessCounters& counters, std::string& image) {
    const SystemError error = readProcessCounters(pid, counters);
    if (error == 0) image = processImagePath(pid);
    return error;
}

SystemError HeldProcess::readAgain(ProcessCounters&) { return ERROR_INVALID_HANDLE; }

}  // namespace lxappaware::platform
