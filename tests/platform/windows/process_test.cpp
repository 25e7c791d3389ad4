/*
 * Checks process listing, counters and image paths against live processes: a child copy of this
 * program, the test process itself, and identifiers that name no process. A test that uses a child
 * starts it, waits for its ready event and only then reads it, so no half-started process is
 * measured. LongPathCopy supplies the program under a path of a chosen length to probe both sides
 * of the limit on image paths.
 */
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

// A failed listing marks the calling test as failed without stopping it; the search then runs over
// whatever the vector holds.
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
    // The creation time is fixed for a process's whole life while its CPU time can only grow, so
    // two reads of one process must agree on the former.
    EXPECT_EQ(second.creationTime, first.creationTime);
    EXPECT_GE(second.cpuTime, first.cpuTime);
    if (!lxtest::underWine()) {
        EXPECT_GT(second.cpuTime, first.cpuTime) << "the child spins";
    }
    // The child touched 32 MiB before it was ready.
    EXPECT_GE(second.workingSet, 32u << 20);

    child.kill();
    // The list is read right after kill() without a retry, so this relies on the process having
    // left the list by the time kill() returns.
    EXPECT_FALSE(listed(child.pid()));
}

TEST(ProcessList, ListsThisProcessAndNoZeroRecord) {
    std::vector<uint32_t> pids;
    ASSERT_EQ(listProcessIds(pids), 0);
    EXPECT_NE(std::find(pids.begin(), pids.end(), GetCurrentProcessId()), pids.end());
    // The list is reused: a second listing starts afresh.
    const size_t count = pids.size();
    ASSERT_EQ(listProcessIds(pids), 0);
    // If the second call appended instead of replacing, the size would about double. Equality
    // would be too strict, as processes may start or end between the two calls.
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

// This program copied to base\ddd...\p.exe of exactly `length` characters.
class LongPathCopy {
public:
    explicit LongPathCopy(size_t length) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        base_ = std::wstring(temp) + L"lxaw-long-" + std::to_wstring(GetCurrentProcessId());
        // The fixed part is the base, two separators and the five characters of p.exe. With a base
        // of 40 it is 47, so a length of 259 gives 212 times d, and 40 + 1 + 212 + 1 + 5 = 259. If
        // length does not exceed the fixed part, one d is used and the path comes out longer than
        // asked.
        const size_t fixed = base_.size() + 1 + 1 + 5;
        folder_ = base_ + L"\\" + std::wstring(length > fixed ? length - fixed : 1, L'd');
        image_ = folder_ + L"\\p.exe";
        CreateDirectoryW(extended(base_).c_str(), nullptr);
        CreateDirectoryW(extended(folder_).c_str(), nullptr);
        copied_ = CopyFileW(lxtest::ownImagePath().c_str(), extended(image_).c_str(), FALSE);
    }
    // Goes from the inside out, because RemoveDirectoryW removes only empty folders.
    ~LongPathCopy() {
        DeleteFileW(extended(image_).c_str());
        RemoveDirectoryW(extended(folder_).c_str());
        RemoveDirectoryW(extended(base_).c_str());
    }
    bool copied() const { return copied_; }
    const std::wstring& image() const { return image_; }

private:
    // The prefix lifts the MAX_PATH limit of the file calls, which a 260-character path would
    // exceed; image() hands out the path without it.
    static std::wstring extended(const std::wstring& path) { return L"\\\\?\\" + path; }
    std::wstring base_, folder_, image_;
    bool copied_ = false;
};

// Paths of up to 259 UTF-16 characters are read; longer ones give "", and
// the process is measured all the same.
TEST(ProcessImagePath, Of259CharactersIsRead) {
    LongPathCopy copy(259);
    ASSERT_EQ(copy.image().size(), 259u);
    ASSERT_TRUE(copy.copied()) << GetLastError();
    lxtest::ReadyEvent ready;
    lxtest::ChildProcess child({"busy", ready.name()}, copy.image());
    ASSERT_TRUE(child.started()) << child.startError();
    ASSERT_TRUE(ready.waitFor(20s));
    EXPECT_EQ(asciiLowerCase(processImagePath(child.pid())), asciiLowerCase(fromWide(copy.image())));
}

TEST(ProcessImagePath, LongerThan259CharactersGivesEmpty) {
    LongPathCopy copy(260);
    ASSERT_EQ(copy.image().size(), 260u);
    if (!copy.copied()) GTEST_SKIP() << "cannot copy the program to a long path: " << GetLastError();
    lxtest::ReadyEvent ready;
    lxtest::ChildProcess child({"busy", ready.name()}, copy.image());
    if (!child.started()) GTEST_SKIP() << "this system starts no program of a path this long: " << child.startError();
    ASSERT_TRUE(ready.waitFor(20s));
    EXPECT_EQ(processImagePath(child.pid()), "");
    ProcessCounters counters;
    EXPECT_EQ(readProcessCounters(child.pid(), counters), 0);
}

}  // namespace
