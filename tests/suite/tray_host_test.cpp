// The tray host and the lxsuite tool end to end: bin/lxtray as a real child
// process over a temporary suite home, driven through bin/lxsuite.
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "host_process.h"
#include "suite_fixture.h"

namespace {

const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"\"><CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"500\">50</Score><Score IO=\"0\">0</Score></TieredScore>"
    "</SystemPerf></ApplicationAware>";

class TrayHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.writeEncryptedConfig(kConfig);
        socketPath = home.file("lxtray.sock");
    }

    // Starts the host and waits until it serves its socket.
    std::unique_ptr<lxtest::HostProcess> startHost(const char* outputName = "tray.out") {
        auto host = std::make_unique<lxtest::HostProcess>(home.file(outputName));
        EXPECT_TRUE(host->waitForSocket(socketPath)) << host->output();
        return host;
    }

    bool logEventually(const std::string& text, int timeoutMs = 5000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (home.logText().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    nlohmann::json account() const { return nlohmann::json::parse(home.readFile("Config/account.json")); }

    lxtest::SuiteHome home{"tester"};
    std::string socketPath;
};

TEST_F(TrayHostTest, ServesCommandsAndStopsCleanlyOnSigterm) {
    auto host = startHost();
    struct stat info {};
    ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string pid = std::to_string(host->pid());
    auto run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bound=tester device=device-test-1 pid=" + pid + "\n");

    run = lxtest::runLxsuite({"bind", "bob"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bound bob\n");
    EXPECT_EQ(account()["boundUser"], "bob");
    EXPECT_EQ(lxtest::runLxsuite({"status"}).out, "bound=bob device=device-test-1 pid=" + pid + "\n");

    run = lxtest::runLxsuite({"notify", "30"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "notified 30\n");

    run = lxtest::runLxsuite({"unbind"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(account()["bound"], false);
    EXPECT_EQ(lxtest::runLxsuite({"status"}).out, "bound=- device=- pid=" + pid + "\n");

    // Nothing malformed changes anything, and each gets one error line.
    const std::string before = home.readFile("Config/account.json");
    for (const char* bogus : {"frobnicate", "", "bind", "bind a b", "bind ../escape", "notify", "notify 3x",
                              "notify 99999999999", "status now", "unbind please"}) {
        const std::string reply = lxtest::askSocket(socketPath, bogus);
        EXPECT_EQ(reply.rfind("error ", 0), 0u) << "'" << bogus << "' -> " << reply;
    }
    EXPECT_EQ(lxtest::askSocket(socketPath, std::string(5000, 'x')), "error request too long");
    EXPECT_EQ(home.readFile("Config/account.json"), before);

    run = lxtest::runLxsuite({"bind", "../escape"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("lxsuite: bind:"), std::string::npos) << run.err;
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"bind"}, {"notify", "x"}, {"status", "extra"}, {"frobnicate"}}) {
        run = lxtest::runLxsuite(wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong[0];
        EXPECT_EQ(run.err.rfind("lxsuite: ", 0), 0u) << run.err;
    }

    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("not running"), std::string::npos) << run.err;
}

TEST_F(TrayHostTest, ShutdownKeepsTheStoredBinding) {
    auto host = startHost();
    EXPECT_EQ(host->stop(SIGINT), 0) << host->output();
    EXPECT_EQ(account()["bound"], true);
    EXPECT_EQ(account()["boundUser"], "tester");
}

TEST_F(TrayHostTest, ReplacesAStaleSocketButNotARunningHost) {
    {
        // What a killed host leaves behind: a socket file nobody listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto host = startHost();
    EXPECT_EQ(lxtest::askSocket(socketPath, "unbind"), "ok unbound");

    lxtest::HostProcess second(home.file("second.out"));
    EXPECT_EQ(second.waitExit(10000), 1);
    EXPECT_NE(second.output().find("already running"), std::string::npos) << second.output();
    EXPECT_EQ(lxtest::askSocket(socketPath, "status").rfind("ok ", 0), 0u);
    EXPECT_EQ(host->stop(SIGTERM), 0);
}

TEST_F(TrayHostTest, RefusesPeersOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    auto host = startHost();
    // Open the way so only the peer check stands between them.
    ::chmod(home.path().c_str(), 0755);
    ::chmod(socketPath.c_str(), 0666);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        const std::string reply = lxtest::askSocket(socketPath, "unbind");
        (void)!::write(pipeFds[1], reply.data(), reply.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[128] = {};
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "error permission denied");
    EXPECT_EQ(account()["bound"], true);
    EXPECT_EQ(host->stop(SIGTERM), 0);
}

TEST_F(TrayHostTest, ThePlugInFollowsBindAndUnbind) {
    if (!std::filesystem::exists(lxtest::buildModuleDir() + "/liblxappaware.so"))
        GTEST_SKIP() << "the plug-in is not built";
    auto host = startHost();
    EXPECT_TRUE(logEventually("[device binded]")) << home.logText();
    EXPECT_TRUE(logEventually("onDeviceBind, user[ tester ]")) << home.logText();

    EXPECT_EQ(lxtest::askSocket(socketPath, "unbind"), "ok unbound");
    EXPECT_TRUE(logEventually("onDeviceUnBind")) << home.logText();
    EXPECT_EQ(lxtest::askSocket(socketPath, "bind bob"), "ok bound bob");
    EXPECT_TRUE(logEventually("onDeviceBind, user[ bob ]")) << home.logText();
    EXPECT_EQ(lxtest::askSocket(socketPath, "notify 30"), "ok notified 30");

    // The timers stop on the way out, so the exit is prompt.
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
    EXPECT_EQ(home.logText().find("verification"), std::string::npos);
}

TEST(LxsuiteTool, HelpOnEveryCommand) {
    lxtest::SuiteHome home;
    for (const char* command : {"init", "config", "start", "bind", "unbind", "notify", "status", "set", "get"}) {
        const auto run = lxtest::runLxsuite({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
        EXPECT_EQ(run.out.rfind("usage: lxsuite " + std::string(command), 0), 0u) << run.out;
    }
    EXPECT_EQ(lxtest::runLxsuite({"--help"}).exitCode, 0);
    EXPECT_EQ(lxtest::runLxsuite({}).exitCode, 2);
}

}  // namespace
