/*
 * Checks the host readings for consistency rather than for exact values: system times across a
 * busy interval, available memory against the total, and the processor and system names against
 * what the registry and ntdll report.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include "platform/system_info.h"

using namespace lxappaware::platform;

namespace {

// Keeps the calling thread busy instead of sleeping; the volatile sum stops the compiler from
// dropping the work.
void spin(std::chrono::milliseconds length) {
    const auto end = std::chrono::steady_clock::now() + length;
    volatile uint64_t sum = 0;
    while (std::chrono::steady_clock::now() < end) sum = sum + 1;
}

TEST(SystemTimes, GrowWithKernelTimeHoldingIdleTime) {
    SystemTimes first, second;
    ASSERT_EQ(readSystemTimes(first), 0);
    spin(std::chrono::milliseconds(300));
    ASSERT_EQ(readSystemTimes(second), 0);
    EXPECT_GE(first.kernel, first.idle);
    const uint64_t idle = second.idle - first.idle;
    // Kernel time already contains idle time, so idle is not added again. With growth of 900
    // kernel, 100 user and 700 idle, the total is 1000 and the busy part 300.
    const uint64_t total = (second.kernel - first.kernel) + (second.user - first.user);
    EXPECT_GE(second.idle, first.idle);
    EXPECT_GE(second.kernel, first.kernel);
    EXPECT_GE(second.user, first.user);
    EXPECT_GT(total, 0u);
    EXPECT_LE(idle, total);
    // This thread was busy: not every processor idled the whole interval.
    EXPECT_GT(total - idle, 0u);
}

TEST(MemoryStatus, AvailableWithinTotal) {
    MemoryStatus status;
    ASSERT_EQ(readMemoryStatus(status), 0);
    EXPECT_GT(status.totalPhysical, 64ull << 20);
    EXPECT_GT(status.availablePhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
}

TEST(HostFacts, ProcessorCountNameAndSystem) {
    EXPECT_GE(processorCount(), 1u);
    HKEY key = nullptr;
    // Whether this process gets the requested access decides which half of the test applies:
    // without it, both names must be empty.
    const bool readable = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                        0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    const std::string system = operatingSystemName();
    if (!readable) {
        EXPECT_EQ(processorName(), "");
        EXPECT_EQ(system, "");
        return;
    }
    EXPECT_TRUE(system == "Windows10" || system == "Windows7" || system == "Unknown") << system;
    DWORD major = 0, minor = 0, build = 0;
    using Numbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
    const auto numbers = reinterpret_cast<Numbers>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetNtVersionNumbers")));
    ASSERT_NE(numbers, nullptr);
    numbers(&major, &minor, &build);
    // Only the low 16 bits of each number are compared. Other versions are held just to the three
    // strings allowed above.
    if ((major & 0xFFFF) == 10 && (minor & 0xFFFF) == 0) {
        EXPECT_EQ(system, "Windows10");
    }
    const std::string name = processorName();
    // A registry string can be stored with its terminator counted in its length; the name must not
    // carry it along.
    EXPECT_EQ(name.find('\0'), std::string::npos);
    if (name.empty()) GTEST_SKIP() << "this system keeps no ProcessorNameString";
}

}  // namespace
