#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include "child_process.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/windows/wide_text.h"

using namespace lxappaware::platform;
using namespace std::chrono_literals;

namespace {

bool listed(uint32_t pid) {
    std::vector<uint32_t> pids;
    EXPECT_EQ(listProcessIds(pids), 0);
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

TEST(ProcessList, FindsAStartedProcessWithItsImageAndGrowingCounters) {
    lxtest::ReadyEvent ready;
    lxtest::ChildProcess child({"busy", ready.name()});
    ASSERT_TRUE(child.started()) << child.startError();
    ASSERT_TRUE(ready.waitFor(20s));

    EXPECT_TRUE(listed(child.pid()));
    EXPECT_EQ(asciiLowerCase(processImagePath(child.pid())), asciiLowerCase(fromWide(lxtest::ownImagePath())));

    ProcessCounters first, second;
    ASSERT_EQ(readProcessCounters(child.pid(), first), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(readProcessCounters(child.pid(), second), 0);
    EXPECT_NE(first.creationTime, 0u);
    EXPECT_EQ(second.creationTime, first.creationTime);
    EXPECT_GE(second.cpuTime, first.cpuTime);
    if (!lxtest::underWine()) {
        EXPECT_GT(second.cpuTime, first.cpuTime) << "the child spins";
    }
    // The child touched 32 MiB before it was ready.
    EXPECT_GE(second.workingSet, 32u << 20);

    child.kill();
    EXPECT_FALSE(listed(child.pid()));
}

TEST(ProcessList, ListsThisProcessAndNoZeroRecord) {
    std::vector<uint32_t> pids;
    ASSERT_EQ(listProcessIds(pids), 0);
    EXPECT_NE(std::find(pids.begin(), pids.end(), GetCurrentProcessId()), pids.end());
    // The list is reused: a second listing starts afresh.
    const size_t count = pids.size();
    ASSERT_EQ(listProcessIds(pids), 0);
    EXPECT_LT(pids.size(), count * 2);
}

TEST(ProcessCounters, ThisProcessReadsAndNoProcessFails) {
    ProcessCounters own;
    ASSERT_EQ(readProcessCounters(GetCurrentProcessId(), own), 0);
    EXPECT_GT(own.workingSet, 0u);

    ProcessCounters idle;
    EXPECT_NE(readProcessCounters(0, idle), 0);
    EXPECT_EQ(processImagePath(0), "");

    // Identifiers are multiples of four: this one names no process.
    constexpr uint32_t kNoProcess = 0xFFFFFFF3u;
    ProcessCounters none;
    EXPECT_NE(readProcessCounters(kNoProcess, none), 0);
    EXPECT_EQ(processImagePath(kNoProcess), "");
}

// Paths of up to 259 UTF-16 characters are read, longer ones give "".
TEST(ProcessImagePath, LongerThan259CharactersGivesEmpty) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring base = std::wstring(temp) + L"lxaw-long-" + std::to_wstring(GetCurrentProcessId());
    struct Case {
        size_t length;
        bool readable;
    };
    for (const Case c : {Case{259, true}, Case{260, false}}) {
        // base\ddd...\p.exe of exactly c.length characters.
        const size_t fixed = base.size() + 1 + 1 + 5;
        ASSERT_LT(fixed, c.length);
        const std::wstring folder = base + L"\\" + std::wstring(c.length - fixed, L'd');
        const std::wstring image = folder + L"\\p.exe";
        ASSERT_EQ(image.size(), c.length);
        CreateDirectoryW((L"\\\\?\\" + base).c_str(), nullptr);
        CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
        if (!CopyFileW(lxtest::ownImagePath().c_str(), (L"\\\\?\\" + image).c_str(), FALSE))
            GTEST_SKIP() << "cannot copy the program to a long path: " << GetLastError();
        {
            lxtest::ReadyEvent ready;
            lxtest::ChildProcess child({"busy", ready.name()}, image);
            if (!child.started()) GTEST_SKIP() << "cannot start a program of a long path: " << child.startError();
            ASSERT_TRUE(ready.waitFor(20s));
            const std::string path = processImagePath(child.pid());
            if (c.readable)
                EXPECT_EQ(asciiLowerCase(path), asciiLowerCase(fromWide(image))) << c.length;
            else
                EXPECT_EQ(path, "") << c.length;
            ProcessCounters counters;
            EXPECT_EQ(readProcessCounters(child.pid(), counters), 0) << "measured all the same";
        }
        DeleteFileW((L"\\\\?\\" + image).c_str());
        RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
    }
    RemoveDirectoryW((L"\\\\?\\" + base).c_str());
}

}  // namespace
