/*
 * Checks directory sizing and folder creation times on real files in a fresh temporary directory
 * per test. SetUp creates the root, the tests build small trees of known byte counts below it, and
 * TearDown removes it all. Missing paths are tried too, as they must give zero or false and not
 * throw.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include "util/dir_info.h"

namespace lxappaware {
namespace {

namespace fs = std::filesystem;

class DirInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // created.
        char name[] = "/tmp/lxaw-dirinfo-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { fs::remove_all(root_); }

    void writeBytes(const fs::path& file, size_t count) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(count, 'x');
    }
    fs::path root_;
};

TEST_F(DirInfo, SizeCountsNestedFilesAndNeverFollowsLinks) {
    EXPECT_EQ(getDirectorySize(root_.string()), 0u);
    writeBytes(root_ / "a.bin", 100);
    writeBytes(root_ / "sub" / "b.bin", 20);
    writeBytes(root_ / "sub" / "deeper" / "c.bin", 3);
    fs::create_directory_symlink(root_, root_ / "sub" / "loop");  // a cycle
    writeBytes(root_ / "outside" / "big.bin", 1000);
    fs::create_symlink(root_ / "outside" / "big.bin", root_ / "sub" / "link.bin");
    // 20 + 3 bytes: neither the loop back to the root nor the link to the 1000-byte file adds
    // anything.
    EXPECT_EQ(getDirectorySize((root_ / "sub").string()), 23u);
    // 100 + 20 + 3 + 1000: the big file counts once, through its real path.
    EXPECT_EQ(getDirectorySize(root_.string()), 1123u);
    EXPECT_EQ(getDirectorySize((root_ / "missing").string()), 0u);
    EXPECT_EQ(getDirectorySize(""), 0u);
}

TEST_F(DirInfo, CreationTimeOfAFolder) {
    int64_t creation = 0;
    EXPECT_FALSE(SimpleGetDirUpdateTimes((root_ / "missing").string(), &creation));
    EXPECT_EQ(creation, 0);

    // Not every file system records a birth time, so a refusal here skips the test.
    if (!SimpleGetDirUpdateTimes(root_.string(), &creation)) {
        GTEST_SKIP() << "this file system keeps no birth time";
    }
    // Unix ms, as the kernel has it; made moments ago.
    struct statx stx {};
    ASSERT_EQ(statx(AT_FDCWD, root_.c_str(), 0, STATX_BTIME, &stx), 0);
    // Seconds times 1000 plus nanoseconds divided by a million, rounded down to whole
    // milliseconds.
    EXPECT_EQ(creation, static_cast<int64_t>(stx.stx_btime.tv_sec) * 1000 + stx.stx_btime.tv_nsec / 1000000);
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // One second of tolerance ahead and ten minutes behind catch a wrong unit or epoch without
    // failing on a slow machine.
    EXPECT_LE(creation, now + 1000);
    EXPECT_GE(creation, now - 600 * 1000);
    EXPECT_TRUE(SimpleGetDirUpdateTimes(root_.string(), nullptr));
}

}  // namespace
}  // namespace lxappaware
