#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include "platform/text.h"
#include "util/dir_info.h"

namespace lxappaware {
namespace {

namespace fs = std::filesystem;

class DirInfo : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/lxaw-dirinfo-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
    }
    void TearDown() override { fs::remove_all(root_); }

    void writeBytes(const fs::path& file, size_t count) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(count, 'x');
    }
    std::u16string wide(const fs::path& p) const { return platform::utf8ToUtf16(p.string()); }

    fs::path root_;
};

TEST_F(DirInfo, SizeCountsNestedFilesAndNeverFollowsLinks) {
    EXPECT_EQ(getDirectorySize(wide(root_)), 0u);
    writeBytes(root_ / "a.bin", 100);
    writeBytes(root_ / "sub" / "b.bin", 20);
    writeBytes(root_ / "sub" / "deeper" / "c.bin", 3);
    fs::create_directory_symlink(root_, root_ / "sub" / "loop");  // a cycle
    writeBytes(root_ / "outside" / "big.bin", 1000);
    fs::create_symlink(root_ / "outside" / "big.bin", root_ / "sub" / "link.bin");
    EXPECT_EQ(getDirectorySize(wide(root_ / "sub")), 23u);
    EXPECT_EQ(getDirectorySize(wide(root_)), 1123u);
    EXPECT_EQ(getDirectorySize(wide(root_ / "missing")), 0u);
    EXPECT_EQ(getDirectorySize(u""), 0u);
}

TEST_F(DirInfo, CreationTimeOfAFolder) {
    uint64_t creation = 0;
    EXPECT_FALSE(SimpleGetDirUpdateTimes(wide(root_ / "missing"), &creation));
    EXPECT_EQ(creation, 0u);

    if (!SimpleGetDirUpdateTimes(wide(root_), &creation)) {
        GTEST_SKIP() << "this file system keeps no birth time";
    }
    // FILETIME: 100 ns since 1601. Made moments ago.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t nowFiletime =
        (static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()) + 11644473600ULL) *
        10000000ULL;
    EXPECT_LE(creation, nowFiletime + 10000000ULL);
    EXPECT_GE(creation, nowFiletime - 600 * 10000000ULL);
    EXPECT_TRUE(SimpleGetDirUpdateTimes(wide(root_), nullptr));
}

}  // namespace
}  // namespace lxappaware
