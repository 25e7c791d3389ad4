#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <filesystem>

#include "platform/paths.h"

using namespace lxappaware::platform;

namespace {

TEST(JoinPath, EmptyPieceGivesFirstUnchanged) {
    EXPECT_EQ(joinPath(u"/home/a", u"Config"), u"/home/a/Config");
    EXPECT_EQ(joinPath(u"", u"Config"), u"");
    EXPECT_EQ(joinPath(u"/home/a", u""), u"/home/a");
    EXPECT_EQ(joinPath(std::string("x"), std::string("y")), "x/y");
    EXPECT_EQ(joinPath(std::string(""), std::string("y")), "");
}

TEST(FileNamePart, AfterLastSeparator) {
    EXPECT_EQ(fileNamePart(u"/usr/bin/ls"), u"ls");
    EXPECT_EQ(fileNamePart(u"ls"), u"ls");
    EXPECT_EQ(fileNamePart(u"/usr/bin/"), u"");
}

class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char* name) : name_(name) {
        if (const char* value = getenv(name)) { had_ = true; value_ = value; }
    }
    ~EnvironmentGuard() {
        if (had_) setenv(name_, value_.c_str(), 1);
        else unsetenv(name_);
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
