#include "platform/system_info.h"

#include <windows.h>

#include <cstring>
#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

namespace {

uint64_t fileTimeValue(const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr const wchar_t* kProcessorKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// The host description reads the processor key with all-access rights; a
// process that may not open it that way describes neither the processor nor
// the system.
class ProcessorKey {
public:
    ProcessorKey() {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProcessorKey, 0, KEY_ALL_ACCESS, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~ProcessorKey() {
        if (key_) RegCloseKey(key_);
    }
    ProcessorKey(const ProcessorKey&) = delete;
    ProcessorKey& operator=(const ProcessorKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::string readProcessorName(HKEY key) {
    BYTE data[256] = {};
    DWORD type = 0;
    DWORD size = sizeof data;
    if (RegQueryValueExW(key, L"ProcessorNameString", nullptr, &type, data, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    if (size == 0) return {};
    if (size % 2 != 0 || data[size - 1] != 0 || data[size - 2] != 0) return {};
    wchar_t text[sizeof data / sizeof(wchar_t)];
    std::memcpy(text, data, size);
    return fromWide(std::wstring_view(text, wcsnlen(text, size / sizeof(wchar_t))));
}

using VersionNumbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);

}  // namespace

SystemError readSystemTimes(SystemTimes& times) {
    FILETIME idle{}, kernel{}, user{};
    if (!GetSystemTimes(&idle, &kernel, &user)) return static_cast<SystemError>(GetLastError());
    times.idle = fileTimeValue(idle);
    times.kernel = fileTimeValue(kernel);
    times.user = fileTimeValue(user);
    return 0;
}

SystemError readMemoryStatus(MemoryStatus& status) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    if (!GlobalMemoryStatusEx(&memory)) return static_cast<SystemError>(GetLastError());
    status.totalPhysical = memory.ullTotalPhys;
    status.availablePhysical = memory.ullAvailPhys;
    return 0;
}

std::string processorName() {
    const ProcessorKey key;
    return key.get() ? readProcessorName(key.get()) : std::string();
}

uint32_t processorCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors;
}

std::string operatingSystemName() {
    if (!ProcessorKey().get()) return {};
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto numbers = ntdll ? reinterpret_cast<VersionNumbers>(
                                     reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetNtVersionNumbers")))
                               : nullptr;
    if (!numbers) return "Unknown";
    DWORD major = 0, minor = 0, build = 0;
    numbers(&major, &minor, &build);
    major &= 0xFFFF;
    minor &= 0xFFFF;
    if (major == 10 && minor == 0) return "Windows10";
    if (major == 6 && minor == 1) return "Windows7";
    return "Unknown";
}

}  // namespace lxappaware::platform
