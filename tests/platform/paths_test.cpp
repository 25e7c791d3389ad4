/*
 * Checks path joining, file name extraction and the choice of the user's configuration folder on
 * Linux. The folder test redirects XDG_CONFIG_HOME and HOME into a fresh temporary directory,
 * while guards declared first put both variables back when it ends.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <filesystem>

#include "platform/paths.h"

using namespace lxappaware::platform;

namespace {

TEST(JoinPath, EmptyPieceGivesFirstUnchanged) {
    EXPECT_EQ(joinPath("/home/a", "Config"), "/home/a/Config");
    EXPECT_EQ(joinPath("", "Config"), "");
    EXPECT_EQ(joinPath("/home/a", ""), "/home/a");
    EXPECT_EQ(joinPath("x", "y"), std::string("x") + kPathSeparator + "y");
}

TEST(FileNamePart, AfterLastSeparator) {
    EXPECT_EQ(fileNamePart("/usr/bin/ls"), "ls");
    EXPECT_EQ(fileNamePart("ls"), "ls");
    EXPECT_EQ(fileNamePart("/usr/bin/"), "");
}

// A Linux file name is bytes; none of them may be lost on the way.
TEST(PathBytes, NamesInOtherBytesPassThrough) {
    const std::string name =
        "sl\xff"
        "eep \xc3(";
    EXPECT_EQ(joinPath("/tmp/x", name), "/tmp/x/" + name);
    EXPECT_EQ(fileNamePart("/tmp/x/" + name), name);
}

// Restores one environment variable at the end of its scope, unsetting it if it was not set
// before. Only the pointer to the name is kept, so the name must outlive the guard, as a string
// literal does.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        if (const char* value = getenv(name)) {
            had_ = true;
            // Copied, since a later setenv may invalidate what getenv returned.
            value_ = value;
        }
    }
    ~EnvironmentGuard() {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string value_;
};

TEST(UserAppDataFolder, XdgConfigHomeFirstThenHomeConfigCreated) {
    EnvironmentGuard xdg("XDG_CONFIG_HOME"), home("HOME");
    char pattern[] = "/tmp/lxpaths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;

    // Neither xdg nor deep exists yet, so the call must create missing parents as well.
    setenv("XDG_CONFIG_HOME", (root + "/xdg/deep").c_str(), 1);
    EXPECT_EQ(userAppDataFolder(), root + "/xdg/deep");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/xdg/deep"));

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", root.c_str(), 1);
    EXPECT_EQ(userAppDataFolder(), root + "/.config");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/.config"));

    std::filesystem::remove_all(root);
}

}  // namespace
