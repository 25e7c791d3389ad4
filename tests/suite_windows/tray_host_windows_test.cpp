// lxtray.exe and lxsuite.exe end to end under Wine: the host serves its
// named pipe to its own user, refuses a second host for the same home and
// stops on Ctrl-C; over a home set up by lxsuite init it watches a busy
// program for a few cycles, and the tool reads back what it stored while a
// notification sends the work time to a local server.
#include <winsock2.h>  // before windows.h, which the capture server needs
#include <windows.h>
#include <aclapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "capture_server.h"
#include "common/owner_only_security_windows.h"
#include "common/suite_home.h"
#include "common/windows_text.h"
#include "suite_fixture.h"
#include "windows_programs.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"\"><CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"500\">50</Score><Score IO=\"0\">0</Score></TieredScore>"
    "</SystemPerf></ApplicationAware>";

std::string windowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The owner and the access list of the pipe as a client reads them back.
struct PipeSecurity {
    bool read = false;
    bool ownerIsUs = false;
    int entries = -1;
    bool onlyUsAllowed = false;
};

PipeSecurity pipeSecurity(const std::string& pipeName) {
    PipeSecurity result;
    HANDLE pipe = ::CreateFileW(lxsuite::toWide(pipeName).c_str(), GENERIC_READ | READ_CONTROL, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return result;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                          nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS) {
        result.read = true;
        result.ownerIsUs = lxsuite::isCurrentUser(owner);
        if (dacl) {
            result.entries = dacl->AceCount;
            result.onlyUsAllowed = true;
            for (DWORD i = 0; i < dacl->AceCount; ++i) {
                void* ace = nullptr;
                if (!::GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE ||
                    !lxsuite::isCurrentUser(reinterpret_cast<PSID>(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart)))
                    result.onlyUsAllowed = false;
            }
        }
        ::LocalFree(descriptor);
    }
    ::CloseHandle(pipe);
    return result;
}

class TrayHostWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.writeEncryptedConfig(kConfig);
        pipeName = lxsuite::controlSocketPath();
    }

    std::unique_ptr<lxtest::ConsoleProcess> startHost(const char* outputName = "tray.out") {
        auto host =
            std::make_unique<lxtest::ConsoleProcess>("lxtray.exe", std::vector<std::string>{}, home.file(outputName));
        EXPECT_TRUE(host->started());
        EXPECT_TRUE(lxtest::waitForPipe(pipeName, *host)) << host->output();
        return host;
    }

    lxtest::ProgramRun tool(const std::vector<std::string>& args) {
        return lxtest::runProgram("lxsuite.exe", args, home.path());
    }

    json account() const { return json::parse(home.readFile("Config/account.json")); }

    lxtest::SuiteHome home{"tester"};
    std::string pipeName;
};

TEST_F(TrayHostWindowsTest, ThePipeIsOursAloneAndCtrlCStopsTheHost) {
    EXPECT_EQ(pipeName.rfind("\\\\.\\pipe\\lxtray-", 0), 0u) << pipeName;
    auto host = startHost();
    const PipeSecurity security = pipeSecurity(pipeName);
    ASSERT_TRUE(security.read);
    EXPECT_TRUE(security.ownerIsUs);
    EXPECT_EQ(security.entries, 1);
    EXPECT_TRUE(security.onlyUsAllowed);

    const std::string pid = std::to_string(host->pid());
    auto run = tool({"status"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The host's line, then the histories of the home: none yet.
    EXPECT_EQ(run.out,
              "bound=tester device=device-test-1 pid=" + pid + "\nno history in " + home.path() + "/Documents\n");
    run = tool({"bind", "bob"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bound bob (tester unbound first)\n");
    EXPECT_EQ(account()["boundUser"], "bob");
    run = tool({"notify", "7"});
    EXPECT_EQ(run.out, "notified 7\n") << run.err;

    // Malformed requests change nothing and get one error line each.
    const std::string before = home.readFile("Config/account.json");
    for (const char* bogus : {"frobnicate", "", "bind", "bind a b", "bind ../escape", "notify 3x", "status now"}) {
        const std::string reply = lxtest::askPipe(pipeName, bogus);
        EXPECT_EQ(reply.rfind("error ", 0), 0u) << "'" << bogus << "' -> " << reply;
    }
    EXPECT_EQ(lxtest::askPipe(pipeName, std::string(5000, 'x')), "error request too long");
    EXPECT_EQ(home.readFile("Config/account.json"), before);

    // One host per home: the second one says whose home it is and leaves.
    lxtest::ConsoleProcess second("lxtray.exe", {}, home.file("second.out"));
    EXPECT_EQ(second.waitExit(60s), 1);
    EXPECT_NE(second.output().find("already running"), std::string::npos) << second.output();
    EXPECT_NE(second.output().find("pid " + pid), std::string::npos) << second.output();
    EXPECT_EQ(lxtest::askPipe(pipeName, "status").rfind("ok bound=bob ", 0), 0u);

    EXPECT_EQ(host->stopWithCtrlC(), 0) << host->output();
    EXPECT_NE(host->output().find("lxtray: Ctrl-C, shutting down"), std::string::npos) << host->output();
    EXPECT_EQ(account()["bound"], true);  // the stored binding stays for the next start
    run = tool({"status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("not running"), std::string::npos) << run.err;

    // The lock went with the host that held it.
    auto third = startHost("third.out");
    EXPECT_EQ(lxtest::askPipe(pipeName, "status"),
              "ok bound=bob device=device-test-1 pid=" + std::to_string(third->pid()));
    EXPECT_EQ(third->stopWithCtrlC(), 0) << third->output();
}

struct Drip {
    bool ended = false;  // the host answered or closed
    std::string reply;   // what it sent, "" when it closed without a word
};

// Sends a byte of a line that never ends every 300 ms (4096 bytes would take
// 20 minutes) until the host answers or closes, 60 s at most;
// `afterAFewBytes` runs once the host is surely reading.
Drip dripUntilAnswered(const std::string& pipeName, const std::function<void()>& afterAFewBytes) {
    Drip drip;
    HANDLE pipe = ::CreateFileW(lxsuite::toWide(pipeName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return drip;
    const auto limit = std::chrono::steady_clock::now() + 60s;
    for (int sent = 0; !drip.ended && std::chrono::steady_clock::now() < limit;) {
        DWORD moved = 0;
        if (!::WriteFile(pipe, "x", 1, &moved, nullptr)) drip.ended = true;
        if (++sent == 3 && afterAFewBytes) afterAFewBytes();
        std::this_thread::sleep_for(300ms);
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) drip.ended = true;
        while (available > 0 && drip.reply.find('\n') == std::string::npos) {
            char buffer[256];
            if (!::ReadFile(pipe, buffer, sizeof buffer, &moved, nullptr) || moved == 0) break;
            drip.reply.append(buffer, moved);
            drip.ended = drip.reply.find('\n') != std::string::npos;
        }
    }
    ::CloseHandle(pipe);
    return drip;
}

TEST_F(TrayHostWindowsTest, ASlowClientIsCutOffAtTheRequestDeadline) {
    auto host = startHost();
    const Drip drip = dripUntilAnswered(pipeName, {});
    EXPECT_TRUE(drip.ended);
    EXPECT_EQ(drip.reply, "error request timed out\n");
    EXPECT_EQ(lxtest::askPipe(pipeName, "status").rfind("ok ", 0), 0u);
    EXPECT_EQ(host->stopWithCtrlC(), 0) << host->output();
}

TEST_F(TrayHostWindowsTest, CtrlCEndsTheHostWhileAClientDrips) {
    auto host = startHost();
    int code = -1;
    const Drip drip = dripUntilAnswered(pipeName, [&] { code = host->stopWithCtrlC(); });
    EXPECT_TRUE(drip.ended);
    // Cut short by the request, not waited out to the deadline.
    EXPECT_TRUE(drip.reply == "error the host is shutting down\n" || drip.reply.empty()) << drip.reply;
    EXPECT_EQ(code, 0) << host->output();
    EXPECT_NE(host->output().find("Ctrl-C, shutting down"), std::string::npos) << host->output();
}

TEST_F(TrayHostWindowsTest, OfTwoHostsStartedTogetherOneRuns) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        lxtest::ConsoleProcess a("lxtray.exe", {}, home.file("a.out"));
        lxtest::ConsoleProcess b("lxtray.exe", {}, home.file("b.out"));
        lxtest::ConsoleProcess* loser = nullptr;
        lxtest::ConsoleProcess* winner = nullptr;
        int code = -1;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!loser && std::chrono::steady_clock::now() < deadline) {
            for (auto [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                code = one->waitExit(25ms);
                if (code != -1) {
                    loser = one;
                    winner = other;
                    break;
                }
            }
        }
        ASSERT_TRUE(loser) << "both hosts run:\n" << a.output() << "\n" << b.output();
        EXPECT_EQ(code, 1);
        EXPECT_NE(loser->output().find("already running"), std::string::npos) << loser->output();
        ASSERT_TRUE(lxtest::waitForPipe(pipeName, *winner)) << winner->output();
        EXPECT_EQ(lxtest::askPipe(pipeName, "status"),
                  "ok bound=tester device=device-test-1 pid=" + std::to_string(winner->pid()));
        EXPECT_EQ(winner->stopWithCtrlC(), 0) << winner->output();
    }
}

// lxsuite start runs the host on its own console; Ctrl-C there stops the
// host, and the tool ends with the host's exit code.
TEST_F(TrayHostWindowsTest, StartRunsTheHostUntilCtrlC) {
    lxtest::ConsoleProcess start("lxsuite.exe", {"start"}, home.file("start.out"));
    ASSERT_TRUE(lxtest::waitForPipe(pipeName, start)) << start.output();
    const std::string status = lxtest::askPipe(pipeName, "status");
    EXPECT_EQ(status.rfind("ok bound=tester device=device-test-1 pid=", 0), 0u) << status;
    EXPECT_EQ(status.find("pid=" + std::to_string(start.pid())), std::string::npos) << "a host of its own";
    EXPECT_EQ(start.stopWithCtrlC(), 0) << start.output();
    EXPECT_NE(start.output().find("lxtray: Ctrl-C, shutting down"), std::string::npos) << start.output();
    EXPECT_EQ(tool({"status"}).exitCode, 1);
}

// Polls `run` until `done` says yes, at most `timeout`.
template <class Run, class Done>
bool eventually(Run run, Done done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done(run())) return true;
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

TEST(TrayHostWindows, WatchesABusyProgramAndUploadsItsWorkTime) {
    lxtest::SuiteHome outer;
    const std::string home = outer.file("home");
    // A home that lxsuite init makes; the outer one puts the old value back.
    _wputenv_s(L"LXSUITE_HOME", lxsuite::toWide(home).c_str());
    const std::string scratch = outer.path();
    auto tool = [&](const std::vector<std::string>& args) { return lxtest::runProgram("lxsuite.exe", args, scratch); };

    auto run = tool({"init"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json account = json::parse(outer.readFile("home/Config/account.json"));
    const std::string user = account["boundUser"];

    // The watched program: a copy of the busy one under a path of the home,
    // catalogued as "burner"; its limits are reached at once (CPU 0), the
    // machine's never.
    const std::string burner = windowsPath(home + "/apps/burner.exe");
    std::filesystem::create_directories(std::filesystem::u8path(home + "/apps"));
    std::filesystem::copy_file(std::filesystem::u8path(lxtest::buildBinDir() + "/lxtest_burner.exe"),
                               std::filesystem::u8path(burner));
    outer.writeFile(
        "home/Config/catalog.json",
        json{{"applications", {{{"id", "burner"}, {"displayName", "Burner"}, {"executables", {burner}}}}}}.dump());
    outer.writeFile("limits.xml",
                    "<ApplicationAware><Sampling><Frequency>2</Frequency><Time>1</Time></Sampling>"
                    "<Threshold AppID=\"burner\"><CPU>0</CPU><Memory>200</Memory><IO>-1</IO></Threshold>"
                    "<SystemPerf><CPU>200</CPU><Memory>200</Memory><IO>-1</IO></SystemPerf></ApplicationAware>");
    run = tool({"config", "encrypt", outer.file("limits.xml")});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    lxtest::CaptureServer server;
    const std::string token = "e2e-secret-token";
    for (const std::vector<std::string>& setting :
         std::vector<std::vector<std::string>>{{"set", "logined_user_info", json{{"token", token}}.dump()},
                                               {"set", "server_base_address", server.baseUrl()},
                                               {"set", "cloud_log_enabled", "true"}}) {
        run = tool(setting);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    lxtest::ConsoleProcess busy(burner, {}, outer.file("burner.out"));
    ASSERT_TRUE(busy.started());
    const std::string pipeName = lxsuite::controlSocketPath();
    lxtest::ConsoleProcess host("lxtray.exe", {}, outer.file("tray.out"));
    ASSERT_TRUE(lxtest::waitForPipe(pipeName, host)) << host.output();

    // Monitoring starts with an upload; a few cycles (2 s each) follow.
    ASSERT_TRUE(server.waitForRequests(1, 60s)) << host.output() << outer.readFile("home/Logs/lxsuite.log");
    const auto usage = [&] { return json::parse(tool({"query", "usage-of", "burner", "--json"}).out, nullptr, false); };
    ASSERT_TRUE(eventually(
        usage, [](const json& u) { return u.is_object() && u.value("duration", 0) >= 3; }, 120s))
        << usage() << outer.readFile("home/Logs/lxsuite.log");

    run = tool({"notify", "30"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "waiting for the host's upload to " + server.baseUrl() +
                           " (at most 30 s, setting http_timeout_ms)\nsent: HTTP 200\n")
        << run.err;
    ASSERT_TRUE(server.waitForRequests(2, 60s));
    const lxtest::CapturedRequest upload = server.requests()[1];
    EXPECT_EQ(upload.requestLine.rfind("POST /api/software-center/v1/software/work-time/sync ", 0), 0u)
        << upload.requestLine;
    EXPECT_EQ(upload.header("VazoToken"), token);
    const json document = json::parse(upload.body, nullptr, false);
    ASSERT_TRUE(document.is_object()) << upload.body;
    EXPECT_EQ(document["deviceId"], account["deviceId"]);
    ASSERT_FALSE(document["list"].empty()) << upload.body;
    EXPECT_EQ(document["list"][0]["sid"], "burner");
    EXPECT_GE(document["list"][0]["workTime"].get<int>(), 3);

    const auto query = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "query");
        args.push_back("--json");
        const auto result = tool(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return json::parse(result.out, nullptr, false);
    };
    const json top = query({"top-usage"});
    ASSERT_TRUE(top.is_array() && !top.empty()) << top;
    EXPECT_EQ(top[0]["appId"], "burner");
    EXPECT_EQ(top[0]["displayName"], "Burner");
    // One sample a cycle. Wine lists the processes it runs but tells neither
    // the processor time, the memory nor the transfers of another process.
    const json diagnostics = query({"diagnostics", "burner"});
    ASSERT_TRUE(diagnostics.is_array() && diagnostics.size() >= 3) << diagnostics;
    EXPECT_LT(diagnostics[0]["timestamp"].get<int64_t>(), diagnostics[1]["timestamp"].get<int64_t>());
    if (!lxtest::underWine()) {
        EXPECT_GT(diagnostics[0]["memory"].get<int64_t>(), 0) << diagnostics;
    }
    const json runs = query({"runs", "burner"});
    ASSERT_TRUE(runs.is_array() && runs.size() == 1) << runs;
    EXPECT_GT(runs[0]["createTime"].get<int64_t>(), 0);
    EXPECT_GE(query({"app-exceptions"})["count"].get<int>(), 3);
    const json scores = query({"scores"});
    ASSERT_TRUE(scores.is_array() && scores.size() >= 3) << scores;
    const json events = json::parse(tool({"events", "--json"}).out, nullptr, false);
    ASSERT_TRUE(events.is_array() && !events.empty()) << events;
    EXPECT_EQ(events[0]["subject"], "burner");

    EXPECT_EQ(host.stopWithCtrlC(), 0) << host.output();
    const std::string log = outer.readFile("home/Logs/lxsuite.log");
    EXPECT_NE(log.find("[SoftwareAppWareLogStatistics]"), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
    EXPECT_NE(log.find("onDeviceBind, user[ " + user + " ]"), std::string::npos);
}

}  // namespace
