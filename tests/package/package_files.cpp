/*
 * Finds the built package and its unpacked tree under a directory fixed at compile time, and takes
 * a host through one whole run. The run needs its order: the configuration is written into a fresh
 * home before the host starts, the client asks only once the socket is there, and the output is
 * judged for complaints after the host has stopped. The polling helper bridges the wait for a log
 * entry that the host writes in its own time.
 */
#include "package_files.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "host_process.h"
#include "suite_fixture.h"

namespace lxtest {

namespace {

const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"\"><CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"0\">0</Score></TieredScore>"
    "</SystemPerf></ApplicationAware>";

// Returns at the first success, so the ten seconds are spent only on failure. The steady clock
// keeps a change of the system time from shortening or stretching them.
bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

std::string packageFile() { return std::string(LXTEST_PACKAGE_DIR) + "/lxappaware.deb"; }
std::string unpackedRoot() { return std::string(LXTEST_PACKAGE_DIR) + "/root"; }

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A failed ASSERT leaves only this function; the calling test goes on after it.
void expectHostRunsFrom(const std::string& prefix) {
    SuiteHome home;
    home.writeEncryptedConfig(kConfig);
    HostProcess host(prefix + "/bin/lxtray", home.file("tray.out"), ::getuid(), ::getgid());
    ASSERT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
    const auto status = runProgram(prefix + "/bin/lxsuite", {"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    // Searching back from position 0 matches at the start only. The pid ties the answer to the
    // host started here.
    EXPECT_EQ(status.out.rfind("bound=tester device=device-test-1 pid=" + std::to_string(host.pid()), 0), 0u)
        << status.out;
    // The plug-in hears the stored binding when it starts.
    EXPECT_TRUE(eventually([&] { return home.logText().find("onDeviceBind, user[ tester ]") != std::string::npos; }))
        << home.logText() << host.output();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.output();
    EXPECT_EQ(host.output().find("without the plug-in"), std::string::npos) << host.output();
    EXPECT_EQ(home.logText().find("verification"), std::string::npos) << home.logText();
}

}  // namespace lxtest
