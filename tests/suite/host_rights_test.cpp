// What the host says about the processes it may read: a host of an ordinary
// user cannot read the image paths and I/O of other users' processes, and
// says so once at start (standard error and log) and in lxsuite status.
// The host runs as nobody here (started by root) to be such a host.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "host_process.h"
#include "suite_fixture.h"

namespace {

const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"\"><CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"0\">0</Score></TieredScore>"
    "</SystemPerf></ApplicationAware>";

const char* const kHostNote = "the host sees the programs and I/O of nobody's processes only";
const char* const kToolNote = "the host sees only its own user's processes";

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class HostRights : public ::testing::Test {
protected:
    void SetUp() override { home.writeEncryptedConfig(kConfig); }

    lxtest::SuiteHome home;
};

TEST_F(HostRights, AHostOfAnOrdinaryUserSaysOnceThatOtherUsersProcessesAreClosedToIt) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root, to run the host as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody to run the host as";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry.path();
    ASSERT_EQ(::chown(home.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);

    lxtest::HostProcess host(home.file("tray.out"), nobody->pw_uid, nobody->pw_gid);
    ASSERT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
    const auto status = lxtest::runLxsuiteAs(nobody->pw_uid, nobody->pw_gid, {"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_NE(status.out.find(" processes=own-user\n"), std::string::npos) << status.out;
    EXPECT_EQ(occurrences(status.out, kToolNote), 1u) << status.out;
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.output();

    EXPECT_EQ(occurrences(host.output(), kHostNote), 1u) << host.output();
    EXPECT_EQ(occurrences(home.logText(), kHostNote), 1u) << home.logText();
    EXPECT_NE(host.output().find("CAP_SYS_PTRACE"), std::string::npos) << host.output();
}

TEST_F(HostRights, ARootHostSaysNothingOfIt) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root";
    lxtest::HostProcess host(home.file("tray.out"));
    ASSERT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
    const auto status = lxtest::runLxsuite({"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out.find("processes="), std::string::npos) << status.out;
    EXPECT_EQ(status.out.find(kToolNote), std::string::npos) << status.out;
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.output();
    EXPECT_EQ(host.output().find("sees the programs"), std::string::npos) << host.output();
    EXPECT_EQ(home.logText().find("sees the programs"), std::string::npos);
}

// The start line names where the host keeps its files.
TEST_F(HostRights, TheHostNamesItsSuiteHomeAndLogAtStart) {
    lxtest::HostProcess host(home.file("tray.out"));
    ASSERT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
    EXPECT_EQ(host.stop(SIGTERM), 0);
    EXPECT_NE(host.output().find("lxtray: suite home " + home.path() + ", log " + home.file("Logs/lxsuite.log") + "\n"),
              std::string::npos)
        << host.output();
}

}  // namespace
