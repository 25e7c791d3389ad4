// The Windows side of bench_monitor, and what it is set beside there:
//   bare floor  the system's process list, each process opened once and
//               held, its times and input/output read, its image name
//               once; the list again, and times and input/output again
#include <windows.h>
#include <winternl.h>
#include <psapi.h>
#include <cstddef>
#include <cstring>
#include <vector>
#include "bench_system.h"
#include "platform/windows/unique_handle.h"

namespace lxbench {

namespace {

uint64_t ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

// Identifiers of the system's process list, into a buffer kept from call
// to call as the sampler keeps its own.
void listProcesses(std::vector<std::byte>& buffer, std::vector<DWORD>& pids) {
    static const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    pids.clear();
    if (!query) return;
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = query(5, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status >= 0) break;
        if (status != static_cast<NTSTATUS>(0xC0000004L)) return;
        buffer.resize(needed > buffer.size() ? needed : buffer.size() + 4096);
    }
    for (size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= buffer.size();) {
        SYSTEM_PROCESS_INFORMATION entry;
        std::memcpy(&entry, buffer.data() + offset, sizeof entry);
        pids.push_back(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry.UniqueProcessId)));
        if (entry.NextEntryOffset == 0) break;
        offset += entry.NextEntryOffset;
    }
}

void readCounters(HANDLE process) {
    FILETIME creation{}, exit{}, kernel{}, user{};
    GetProcessTimes(process, &creation, &exit, &kernel, &user);
    IO_COUNTERS io{};
    GetProcessIoCounters(process, &io);
}

void bareFloor() {
    static std::vector<std::byte> buffer;
    static std::vector<DWORD> pids;
    std::vector<lxappaware::platform::UniqueHandle> held;
    listProcesses(buffer, pids);
    wchar_t image[MAX_PATH];
    for (const DWORD pid : pids) {
        lxappaware::platform::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        if (!process) continue;
        readCounters(process.get());
        DWORD length = MAX_PATH;
        QueryFullProcessImageNameW(process.get(), 0, image, &length);
        held.push_back(std::move(process));
    }
    listProcesses(buffer, pids);  // the second listing
    for (const auto& process : held) readCounters(process.get());
}

}  // namespace

double processCpuSeconds() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return 0;
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}

double residentMiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// Handles have no limit of their own to raise.
void prepareLikeTheHost() {}

std::vector<Comparison> systemComparisons() {
    return {{"bare floor", [] {
                 const double start = processCpuSeconds();
                 bareFloor();
                 return processCpuSeconds() - start;
             }}};
}

}  // namespace lxbench
