// The settings file and the sealed-file helpers shared by suite modules and
// the suite tool.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/crypto.h"
#include "common/module_set.h"
#include "common/settings_file.h"
#include "common/suite_home.h"
#include "suite_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(SettingsFile, MalformedOrOddFilesReadAsEmpty) {
    lxtest::SuiteHome home;
    for (const char* contents : {"", "{", "[\"a\"]", "null", "\"text\"", "{\"a\": 1, \"b\": null}", "\xFF\xFE"}) {
        home.writeFile("Config/settings.json", contents);
        EXPECT_EQ(lxsuite::readSetting("a"), std::nullopt) << contents;
        EXPECT_TRUE(lxsuite::allSettings().empty()) << contents;
    }
    fs::remove(home.file("Config/settings.json"));
    EXPECT_EQ(lxsuite::readSetting("a"), std::nullopt);
}

TEST(SettingsFile, WriteKeepsOtherMembersAndIsPrivate) {
    lxtest::SuiteHome home;
    home.writeFile("Config/settings.json", R"({"keep": "me", "number": 5})");
    ASSERT_TRUE(lxsuite::writeSetting("server_base_address", "http://x"));
    ASSERT_TRUE(lxsuite::writeSetting("keep", "changed"));
    EXPECT_EQ(lxsuite::readSetting("server_base_address"), "http://x");
    EXPECT_EQ(lxsuite::readSetting("number"), std::nullopt);  // not a string
    auto all = lxsuite::allSettings();
    EXPECT_EQ(all, (std::map<std::string, std::string>{{"keep", "changed"}, {"server_base_address", "http://x"}}));
    EXPECT_NE(home.readFile("Config/settings.json").find("\"number\": 5"), std::string::npos);

    ASSERT_TRUE(lxsuite::removeSetting("keep"));
    EXPECT_EQ(lxsuite::readSetting("keep"), std::nullopt);
    ASSERT_TRUE(lxsuite::removeSetting("never-there"));

    struct stat st {};
    ASSERT_EQ(stat(home.file("Config/settings.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(home.file("Config"))) {
        EXPECT_EQ(entry.path().filename().string().find("settings.json."), std::string::npos)
            << "left over: " << entry.path();
    }
}

TEST(SettingsFile, WriteCreatesConfigAndReplacesMalformedFile) {
    lxtest::SuiteHome home;
    fs::remove_all(home.file("Config"));
    ASSERT_TRUE(lxsuite::writeSetting("a", "1"));
    EXPECT_EQ(lxsuite::readSetting("a"), "1");
    home.writeFile("Config/settings.json", "{broken");
    ASSERT_TRUE(lxsuite::writeSetting("b", "2"));
    EXPECT_EQ(lxsuite::allSettings(), (std::map<std::string, std::string>{{"b", "2"}}));
}

TEST(SettingsFile, ConcurrentWritersLoseNothing) {
    lxtest::SuiteHome home;
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                // append, not literal + string: GCC 12 falsely warns (-Wrestrict) on that
                lxsuite::writeSetting(std::string("k").append(std::to_string(t)).append("-").append(std::to_string(i)),
                                      "v");
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(lxsuite::allSettings().size(), 80u);
}

TEST(SealedFiles, FreshSaltAndNonceEveryTime) {
    auto first = lxsuite::encryptWithSeed("same text", "seed");
    auto second = lxsuite::encryptWithSeed("same text", "seed");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->substr(0, 6), "LXENC1");
    EXPECT_EQ(first->size(), 6 + 16 + 12 + 9 + 16u);
    EXPECT_EQ(lxsuite::decryptWithSeed(*second, "seed"), "same text");
    EXPECT_EQ(lxsuite::decryptWithSeed(*second, "seed2"), std::nullopt);
}

TEST(SealedFiles, EmptySeedIsRefused) {
    EXPECT_EQ(lxsuite::encryptWithSeed("text", ""), std::nullopt);
    auto sealed = lxsuite::encryptWithSeed("text", "s");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(lxsuite::decryptWithSeed(*sealed, ""), std::nullopt);
}

TEST(SealedFiles, FileRoundTripWithTheHomeSeed) {
    lxtest::SuiteHome home;
    auto seed = lxsuite::readSuiteSeed();
    ASSERT_TRUE(seed);
    home.writeFile("Config/plain.xml", "<appaware/>");
    std::string error;
    ASSERT_TRUE(lxsuite::encryptFile(home.file("Config/plain.xml"), home.file("Config/appaware.xml"), *seed, error))
        << error;
    struct stat st {};
    ASSERT_EQ(stat(home.file("Config/appaware.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string plain;
    ASSERT_TRUE(lxsuite::decryptFile(home.file("Config/appaware.xml"), *seed, plain, error)) << error;
    EXPECT_EQ(plain, "<appaware/>");
    EXPECT_FALSE(lxsuite::decryptFile(home.file("Config/appaware.xml"), "other", plain, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(lxsuite::encryptFile(home.file("Config/none.xml"), home.file("Config/x"), *seed, error));
}

TEST(SuiteHome, FoldersFollowTheEnvironment) {
    lxtest::SuiteHome home;
    EXPECT_EQ(lxsuite::suiteHome(), home.path());
    EXPECT_EQ(lxsuite::configDir(), home.path() + "/Config");
    EXPECT_EQ(lxsuite::logsDir(), home.path() + "/Logs");
    EXPECT_EQ(lxsuite::eventsDir(), home.path() + "/Events");
    EXPECT_EQ(lxsuite::controlSocketPath(), home.path() + "/lxtray.sock");

    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("LXSUITE_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(lxsuite::suiteHome(), "/home/someone/.local/share/lxsuite");
    setenv("HOME", savedHome.c_str(), 1);
    setenv("LXSUITE_HOME", home.path().c_str(), 1);
}

TEST(SuiteHome, ProgramsFindTheBuildsModuleFolder) {
    char expected[PATH_MAX];
    ASSERT_NE(realpath(lxtest::buildModuleDir().c_str(), expected), nullptr);
    EXPECT_EQ(lxsuite::programModuleDirectory(), expected);
}

TEST(ModuleSet, MissingModuleGivesOneLineReason) {
    std::string error;
    EXPECT_FALSE(lxsuite::loadSuiteModules("/nonexistent-lxsuite", error));
    EXPECT_NE(error.find("liblxbase.so"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

}  // namespace
