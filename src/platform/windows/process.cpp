#include "platform/process.h"

#include <windows.h>
#include <winternl.h>
#include <psapi.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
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
// system call per listing. Listings of several samplers take turns.
struct Snapshot {
    std::mutex mutex;
    std::vector<std::byte> buffer;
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

}  // namespace

SystemError listProcessIds(std::vector<uint32_t>& pids) {
    pids.clear();
    const QuerySystemInformation query = querySystemInformation();
    if (!query) return ERROR_PROC_NOT_FOUND;
    Snapshot& shared = snapshot();
    std::lock_guard guard(shared.mutex);
    try {
        const NTSTATUS status = querySystemProcesses(query, shared.buffer);
        if (status < 0) return static_cast<SystemError>(status);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    const std::byte* const base = shared.buffer.data();
    const size_t size = shared.buffer.size();
    size_t offset = 0;
    for (;;) {
        if (offset + sizeof(SYSTEM_PROCESS_INFORMATION) > size) break;
        SYSTEM_PROCESS_INFORMATION entry;
        std::memcpy(&entry, base + offset, sizeof entry);
        const auto pid = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId));
        // The list ends with a zeroed record on some systems.
        if (pid != 0 || entry.NumberOfThreads != 0) pids.push_back(pid);
        if (entry.NextEntryOffset == 0) break;
        offset += entry.NextEntryOffset;
    }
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
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process.get(), &memory, sizeof memory)) read.workingSet = memory.WorkingSetSize;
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
