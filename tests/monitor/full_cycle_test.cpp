// One cycle as the plug-in runs it: the process-wide configuration from the
// encrypted file, the user's real database, the real suite modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include "child_process.h"
#include "monitor/perf_monitor.h"
#include "storage/app_aware_db.h"
#include "suite_fixture.h"

namespace lxappaware {
namespace {

namespace fs = std::filesystem;

TEST(FullCycle, StoresIntoTheUsersDatabase) {
    lxtest::loadSuiteModules();
    lxtest::SuiteHome home("tester");
    // The pid makes the program name unique, so other sleep processes on the machine are not taken
    // for the watched one.
    const std::string exe = home.file("apps/lxaw-full-" + std::to_string(getpid()));
    fs::create_directories(fs::path(exe).parent_path());
    fs::copy_file("/bin/sleep", exe);
    fs::permissions(exe, fs::perms::owner_all);
    home.writeCatalog(nlohmann::json{{"applications", {{{"id", "watched"}, {"executables", {exe}}}}}}.dump());
    // The watched processor limit of 0 is reached in any window, even by a sleeping process, while
    // 200 percent cannot be reached and -1 turns I/O off. One cycle therefore yields exactly one
    // exception. The file has to be in place before the process-wide limits are first read.
    home.writeEncryptedConfig(R"(<ApplicationAware>
      <Sampling><Frequency>2</Frequency><Time>1</Time></Sampling>
      <Threshold AppID="watched"><CPU>0</CPU><Memory>200</Memory><IO>-1</IO></Threshold>
      <SystemPerf><CPU>200</CPU><Memory>200</Memory><IO>-1</IO></SystemPerf>
    </ApplicationAware>)");
    ASSERT_TRUE(Thresholds::instance().loaded);
    ASSERT_EQ(Thresholds::instance().time, 1);

    lxtest::ChildProcess child({exe, "30"});
    usleep(50000);
    {
        // The block destroys the monitor before the database is opened again below, so the checks
        // read what was really stored.
        PerfMonitor monitor("tester");
        monitor.takeSamples();
    }

    auto db = AppAwareDB::create("tester");
    EXPECT_EQ(db->usageTimeByAppSince(0), (std::map<std::string, int64_t>{{"watched", 1}}));
    // Half the maximum is far beyond any real time yet leaves room for arithmetic on the bound
    // without overflow.
    EXPECT_EQ(db->appExceptionCountsIn(0, INT64_MAX / 2), (std::map<std::string, int32_t>{{"watched", 1}}));
    const auto scores = db->systemScoresSince(0);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].warn, 1);
    EXPECT_EQ(db->procRunsOverlapping("watched", 0, INT64_MAX / 2).size(), 1u);
    EXPECT_TRUE(fs::exists(home.file("Documents/tester/appaware/appaware.dat")));
}

}  // namespace
}  // namespace lxappaware
