// The tray host and the lxsuite tool end to end: bin/lxtray as a real child
// process over a temporary suite home, driven through bin/lxsuite.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "host_process.h"
#include "http_test_server.h"
#include "lxbase/log_file.h"
#include "suite_fixture.h"

namespace {

// The sampling frequency has to stay the first "60" in this text:
// BindingAnotherUserSwitchesTheMonitor replaces that one to get a shorter cycle.
const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"\"><CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"500\">50</Score><Score IO=\"0\">0</Score></TieredScore>"
    "</SystemPerf></ApplicationAware>";

// Without a line break, find gives npos and the whole text is returned.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The fixture prepares a home bound to "tester" with a valid configuration but starts no host,
// because several tests first arrange what the host is to find there. Checks on what the host
// writes poll with a deadline, since it works in a process of its own.
class TrayHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.writeEncryptedConfig(kConfig);
        socketPath = home.file("lxtray.sock");
    }

    // Starts the host and waits until it serves its socket.
    std::unique_ptr<lxtest::HostProcess> startHost(const char* outputName = "tray.out") {
        auto host = std::make_unique<lxtest::HostProcess>(home.file(outputName));
        // EXPECT, since ASSERT works just in functions that return void; a host that does not come
        // up is reported with its output and the test goes on.
        EXPECT_TRUE(host->waitForSocket(socketPath)) << host->output();
        return host;
    }

    // Searches the whole log each time, so a line from earlier in the test counts as well; wait
    // for a text that is new at that point, such as one with another user's name.
    bool logEventually(const std::string& text, int timeoutMs = 5000) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (home.logText().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    static bool outputEventually(const lxtest::HostProcess& host, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (host.output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A host of an ordinary user adds that it cannot see other users'
    // processes (processes=own-user, and the tool a line saying so); these
    // tests are about the rest.
    static std::string withoutVisibilityNote(std::string text) {
        // The first mark starts with a blank and is cut out alone, so "pid=12 processes=own-user"
        // becomes "pid=12". The second starts a line of its own, which goes together with its line
        // break.
        for (const std::string& mark : {std::string(" processes=own-user"), std::string("the host sees only")}) {
            const size_t at = text.find(mark);
            if (at == std::string::npos) continue;
            const size_t end = mark[0] == ' ' ? at + mark.size() : text.find('\n', at) + 1;
            text.erase(at, end - at);
        }
        return text;
    }

    // One request on a connected socket, as the tool sends it: the reply
    // line, "<send failed>" or "<no reply>".
    static std::string exchange(int fd, const std::string& request) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE
        // would end the whole test program.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
            return "<send failed>";
        // Limits each recv to 10 s, so a host that stays silent ends the loop below with "<no
        // reply>" and does not hang the test.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string reply;
        char buffer[256];
        ssize_t n;
        // A stream socket may deliver the line in pieces, so reading goes on until the line break,
        // the end of the stream or an error.
        while (reply.find('\n') == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<size_t>(n));
        const size_t end = reply.find('\n');
        return end == std::string::npos ? "<no reply>" : reply.substr(0, end);
    }

    struct Drip {
        bool ended = false;  // the host answered or closed
        std::string reply;   // its line, "" when it closed without one
        size_t bytes = 0;
    };

    // Sends a byte of a line that never ends every 300 ms until the host
    // answers or closes (60 s at most); `afterAFewBytes` runs once the host
    // is surely reading.
    static Drip dripUntilAnswered(int fd, const std::function<void()>& afterAFewBytes) {
        Drip drip;
        std::string received;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool sending = true;
        while (std::chrono::steady_clock::now() < limit) {
            // After the first failed send no more bytes are tried, but the loop keeps reading,
            // because the host's answer may still be on its way.
            if (sending && ::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
                // The count passes 3 once, so the callback runs a single time.
                if (++drip.bytes == 3 && afterAFewBytes) afterAFewBytes();
            } else {
                sending = false;
            }
            pollfd ready{fd, POLLIN, 0};
            // This wait also sets the pace: while nothing arrives, poll takes its full 300 ms
            // before the next byte is sent.
            if (::poll(&ready, 1, 300) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
            const size_t end = received.find('\n');
            // A return of 0 is an orderly close and an error such as a reset connection counts as
            // closed too; EAGAIN and EINTR just mean that nothing could be read this time.
            if (end != std::string::npos || n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                drip.ended = true;
                drip.reply = received.substr(0, end);
                return drip;
            }
        }
        return drip;
    }

    // Read from disk at each call, so a test sees what the host has stored by then and not an
    // earlier state.
    nlohmann::json account() const { return nlohmann::json::parse(home.readFile("Config/account.json")); }

    lxtest::SuiteHome home{"tester"};
    std::string socketPath;
};

TEST_F(TrayHostTest, ServesCommandsAndStopsCleanlyOnSigterm) {
    auto host = startHost();
    struct stat info {};
    ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
    // Connecting to a Unix socket takes write permission on its file, so this mode keeps out other
    // ordinary users before any check in the host.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The pid in the answers shows that the host started here is the one replying, and that it is
    // still the same process after a bind and an unbind.
    const std::string pid = std::to_string(host->pid());
    auto run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(firstLine(withoutVisibilityNote(run.out)), "bound=tester device=device-test-1 pid=" + pid) << run.out;

    run = lxtest::runLxsuite({"bind", "bob"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "bound bob (tester unbound first)\n");
    EXPECT_EQ(account()["boundUser"], "bob");
    EXPECT_EQ(firstLine(withoutVisibilityNote(lxtest::runLxsuite({"status"}).out)),
              "bound=bob device=device-test-1 pid=" + pid);

    run = lxtest::runLxsuite({"notify", "7"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "notified 7\n");

    run = lxtest::runLxsuite({"unbind"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(account()["bound"], false);
    EXPECT_EQ(firstLine(withoutVisibilityNote(lxtest::runLxsuite({"status"}).out)), "bound=- device=- pid=" + pid);

    // Nothing malformed changes anything, and each gets one error line.
    const std::string before = home.readFile("Config/account.json");
    // A user's history lies in a folder of that name under Documents, so "../escape" would lead
    // out of it. 99999999999 is a well-formed number, but does not fit into 32 bits.
    for (const char* bogus : {"frobnicate", "", "bind", "bind a b", "bind ../escape", "notify", "notify 3x",
                              "notify 99999999999", "status now", "unbind please"}) {
        const std::string reply = lxtest::askSocket(socketPath, bogus);
        EXPECT_EQ(reply.rfind("error ", 0), 0u) << "'" << bogus << "' -> " << reply;
    }
    // 5000 bytes are more than the 4096 a request may have, and the host still answers with a
    // line.
    EXPECT_EQ(lxtest::askSocket(socketPath, std::string(5000, 'x')), "error request too long");
    EXPECT_EQ(home.readFile("Config/account.json"), before);

    // Bad arguments give exit code 2, whereas a host that is not running gives 1, as the end of
    // this test shows.
    run = lxtest::runLxsuite({"bind", "../escape"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("lxsuite: bind:"), std::string::npos) << run.err;
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"bind"}, {"notify", "x"}, {"status", "extra"}, {"frobnicate"}}) {
        run = lxtest::runLxsuite(wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong[0];
        EXPECT_EQ(run.err.rfind("lxsuite: ", 0), 0u) << run.err;
    }

    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
    // A clean stop takes the socket file along, so the next host finds nothing stale.
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("not running"), std::string::npos) << run.err;
}

// With the host stopped, status says so and still shows what the files hold.
TEST_F(TrayHostTest, StatusWithTheHostStoppedShowsTheStoredState) {
    auto run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "bound=tester device=device-test-1 (stored in " + home.file("Config/account.json") +
                           ")\nno history in " + home.file("Documents") + "\n");
    EXPECT_EQ(run.err.rfind("lxsuite: the host is not running", 0), 0u) << run.err;
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;

    for (const char* user : {"tester", "bob"})
        std::filesystem::create_directories(home.file(std::string("Documents/") + user + "/appaware"));
    // 3000 bytes are 2.93 KiB and are expected as 3, so the size is not rounded down; the empty
    // file below still counts as a history, with 0 KiB.
    home.writeFile("Documents/tester/appaware/appaware.dat", std::string(3000, 'x'));
    home.writeFile("Documents/bob/appaware/appaware.dat", "");
    // The device stays in the stored state after this, while a running host shows "device=-" once
    // it has unbound.
    home.unbindInFile();
    run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 1);
    // The histories are expected with bob first although tester's folder was made first, so the
    // order is not that of creation.
    EXPECT_EQ(run.out, "bound=- device=device-test-1 (stored in " + home.file("Config/account.json") +
                           ")\nhistory of bob: " + home.file("Documents/bob/appaware/appaware.dat") +
                           " (0 KiB)\nhistory of tester: " + home.file("Documents/tester/appaware/appaware.dat") +
                           " (3 KiB)\n");

    // Running, the host's own view comes first, then the same histories.
    auto host = startHost();
    run = lxtest::runLxsuite({"status"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\nhistory of bob: "), std::string::npos) << run.out;
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
}

TEST_F(TrayHostTest, ShutdownKeepsTheStoredBinding) {
    auto host = startHost();
    // SIGINT must end the host as cleanly as SIGTERM does in the other tests. Stopping is not an
    // unbind: the next host has to find the same user.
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
        // bind creates the socket file, and closing the descriptor does not remove it. As listen
        // was not called, a connection to it is refused.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    auto host = startHost();
    EXPECT_EQ(lxtest::askSocket(socketPath, "unbind"), "ok unbound");

    lxtest::HostProcess second(home.file("second.out"));
    EXPECT_EQ(second.waitExit(10000), 1);
    EXPECT_NE(second.output().find("already running"), std::string::npos) << second.output();
    // The second host must not have removed or replaced the socket on its way out, or this request
    // would not reach the first.
    EXPECT_EQ(lxtest::askSocket(socketPath, "status").rfind("ok ", 0), 0u);
    EXPECT_EQ(host->stop(SIGTERM), 0);
}

TEST_F(TrayHostTest, RefusesPeersOfAnotherUser) {
    // Giving up root with setuid is how the child becomes the other user.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    auto host = startHost();
    // Open the way so only the peer check stands between them.
    ::chmod(home.path().c_str(), 0755);
    ::chmod(socketPath.c_str(), 0666);

    // The child hands its answer back through a pipe, because a failed expectation in a forked
    // process would not count in this one. It leaves with _exit, so the copies of the fixture and
    // the host object are not destroyed there, which could stop the real host or delete its home.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group comes first: once setuid has dropped root, setgid would be refused. If either
        // fails nothing is written, and the comparison in the parent fails on an empty text.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        // A client that is slow to write its line (a loaded machine) must
        // still find the refusal: the host answers after the line, not
        // before it and gone by the time the line comes.
        const int fd = lxtest::connectSocket(socketPath);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string reply = fd < 0 ? "<no connection>" : exchange(fd, "unbind\n");
        (void)!::write(pipeFds[1], reply.data(), reply.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[128] = {};
    // The parent has closed its own writing end, so this returns 0 when the child ends without an
    // answer and does not wait forever.
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "error permission denied");
    // The refusal has to come before the command takes effect, not just in the reply.
    EXPECT_EQ(account()["bound"], true);
    EXPECT_EQ(host->stop(SIGTERM), 0);
}

// A second host for the same home never runs beside the first, even when
// what it finds at the socket looks stale, as it does while the first is
// between bind and listen.
TEST_F(TrayHostTest, OneHostPerSuiteHome) {
    auto first = startHost();
    // The first host keeps listening on the removed socket, but no path leads to it any more. The
    // file bound below refuses connections, so a test of the socket alone would take the home for
    // free.
    ASSERT_EQ(::unlink(socketPath.c_str()), 0);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    lxtest::HostProcess second(home.file("second.out"));
    EXPECT_EQ(second.waitExit(10000), 1);
    const std::string said = second.output();
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    // The message names the host that holds the lock, although that host cannot be asked through
    // the socket here.
    EXPECT_NE(said.find("pid " + std::to_string(first->pid())), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Signal 0 delivers nothing and just checks that the process exists.
    EXPECT_EQ(::kill(first->pid(), 0), 0) << "the first host must still run";
    EXPECT_EQ(first->stop(SIGTERM), 0) << first->output();

    // The lock goes with the host that held it.
    auto third = startHost("third.out");
    // The third host also has to replace the dead socket file from above before it can answer.
    EXPECT_EQ(withoutVisibilityNote(lxtest::askSocket(socketPath, "status")),
              "ok bound=tester device=device-test-1 pid=" + std::to_string(third->pid()));
    EXPECT_EQ(third->stop(SIGTERM), 0);
}

TEST_F(TrayHostTest, OfTwoHostsStartedTogetherOneRuns) {
    // Which host wins depends on timing, so the race is run several times; each round needs the
    // home free again, hence the stop at its end.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        lxtest::HostProcess a(home.file("a.out"));
        lxtest::HostProcess b(home.file("b.out"));
        lxtest::HostProcess* loser = nullptr;
        lxtest::HostProcess* winner = nullptr;
        int code = -1;
        // Noted now, because pid() turns negative once a host has been waited for.
        const pid_t pids[2] = {a.pid(), b.pid()};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!loser && std::chrono::steady_clock::now() < deadline) {
            for (auto [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                // Short waits in turn, since either host may be the one to give up; a long wait
                // for one could be spent on the winner.
                code = one->waitExit(25);
                // A negative pid tells an exit from a wait that ran out. The break leaves code at
                // the loser's exit code.
                if (one->pid() < 0) {
                    loser = one;
                    winner = other;
                    break;
                }
            }
        }
        ASSERT_TRUE(loser) << "both hosts run:\n" << a.output() << "\n" << b.output();
        EXPECT_EQ(code, 1);
        EXPECT_NE(loser->output().find("already running"), std::string::npos) << loser->output();
        // The loser may give up before the winner listens, so the socket has to be awaited before
        // it is asked.
        ASSERT_TRUE(winner->waitForSocket(socketPath)) << winner->output();
        EXPECT_EQ(withoutVisibilityNote(lxtest::askSocket(socketPath, "status")),
                  "ok bound=tester device=device-test-1 pid=" + std::to_string(winner->pid()));
        // Had the winner ended as well, its pid would be negative and match neither number.
        EXPECT_TRUE(winner->pid() == pids[0] || winner->pid() == pids[1]);
        EXPECT_EQ(winner->stop(SIGTERM), 0) << winner->output();
    }
}

TEST_F(TrayHostTest, ASlowClientIsCutOffAtTheRequestDeadline) {
    auto host = startHost();
    const int fd = lxtest::connectSocket(socketPath);
    ASSERT_GE(fd, 0);
    // Well inside any per-read time-out, and 4096 bytes would take 20 minutes.
    const Drip drip = dripUntilAnswered(fd, {});
    ::close(fd);
    // In 60 s at one byte per 300 ms about 200 bytes are sent, far below the limit on the length,
    // so an end within that time comes from the deadline.
    EXPECT_TRUE(drip.ended) << "still reading after " << drip.bytes << " bytes";
    EXPECT_EQ(drip.reply, "error request timed out");
    // The cut-off concerns that one connection, and the host serves the next one as usual.
    EXPECT_EQ(lxtest::askSocket(socketPath, "status").rfind("ok ", 0), 0u);
    EXPECT_EQ(host->stop(SIGTERM), 0);
}

TEST_F(TrayHostTest, SigtermEndsTheHostWhileAClientDrips) {
    auto host = startHost();
    const int fd = lxtest::connectSocket(socketPath);
    ASSERT_GE(fd, 0);
    const pid_t pid = host->pid();
    // The signal goes out with the third byte, about 0.6 s after the first, when the host is in
    // the middle of the request.
    const Drip drip = dripUntilAnswered(fd, [pid] { ::kill(pid, SIGTERM); });
    ::close(fd);
    EXPECT_TRUE(drip.ended);
    // Not waited out to the deadline: cut short by the signal (or, on a slow
    // machine, never accepted before it).
    EXPECT_TRUE(drip.reply == "error the host is shutting down" || drip.reply.empty()) << drip.reply;
    // The signal is already sent, so the test just waits here; stop would send another.
    EXPECT_EQ(host->waitExit(10000), 0) << host->output();
    EXPECT_NE(host->output().find("signal 15, shutting down"), std::string::npos) << host->output();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

// The files of a process that is not dumpable belong to root whatever
// user it runs as, so the host runs as another user than root here.
TEST_F(TrayHostTest, TheHostIsNotDumpable) {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (uid == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "no user nobody to run the host as";
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        // lchown changes a symbolic link itself and not its target. The iterator leaves out the
        // top folder, which is why that gets a chown of its own; the host needs all of it to write
        // its files.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
        ASSERT_EQ(::chown(home.path().c_str(), uid, gid), 0);
    }
    lxtest::HostProcess host(home.file("tray.out"), uid, gid);
    ASSERT_TRUE(host.waitForSocket(socketPath)) << host.output();
    const std::string status = "/proc/" + std::to_string(host.pid()) + "/status";
    std::ifstream in(status);
    std::string line;
    // Stops at the Uid line or at the end of the file, where the comparison below then fails.
    while (std::getline(in, line) && line.rfind("Uid:", 0) != 0) {}
    // 5 is the length of "Uid:" and the tab. This has to hold for the owner check to mean
    // anything: for a host running as root the files would belong to root in either case.
    EXPECT_EQ(line.substr(0, 5 + std::to_string(uid).size()), "Uid:\t" + std::to_string(uid)) << line;
    struct stat info {};
    ASSERT_EQ(::stat(status.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u) << "the host is dumpable";
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.output();
}

TEST_F(TrayHostTest, SaysOnStandardErrorWhenTheLogCannotBeWritten) {
    if (!std::filesystem::exists(lxtest::buildModuleDir() + "/liblxappaware.so"))
        GTEST_SKIP() << "the plug-in is the one logging on bind";
    auto host = startHost();
    // Waits until the plug-in's line for the first bind is written, so that this line does not
    // fall into the time when the log is gone.
    EXPECT_TRUE(logEventually("onDeviceBind, user[ tester ]")) << home.logText();
    const std::string log = home.file("Logs/lxsuite.log");
    ASSERT_TRUE(std::filesystem::remove(log));
    // A directory under the log's name cannot be opened for writing even by root, whom permission
    // bits would not stop.
    ASSERT_TRUE(std::filesystem::create_directory(log));
    std::this_thread::sleep_for(lxsuite::base::kLogCheckInterval);  // when the host looks at its log again
    const std::string lost = "cannot write the log " + log + ": Is a directory";
    // Several binds make the plug-in log repeatedly while the log is lost, which gives the check
    // for a single message at the end something to count.
    for (const char* user : {"bob", "carol", "dave"}) {
        // Each bind switches from the one before.
        EXPECT_EQ(lxtest::askSocket(socketPath, std::string("bind ") + user).rfind(std::string("ok bound ") + user, 0),
                  0u);
    }
    EXPECT_TRUE(outputEventually(*host, lost)) << host->output();

    ASSERT_TRUE(std::filesystem::remove(log));
    // The name in brackets is the last user of the loop above, so the binds took effect although
    // they could not be logged.
    EXPECT_EQ(lxtest::askSocket(socketPath, "bind erin"), "ok bound erin (dave unbound first)");
    EXPECT_TRUE(logEventually("onDeviceBind, user[ erin ]")) << home.logText();
    EXPECT_TRUE(outputEventually(*host, "the log " + log + " is written again")) << host->output();
    EXPECT_EQ(host->stop(SIGTERM), 0);
    const std::string said = host->output();
    // First and last occurrence are the same, so the loss is reported once and not for each lost
    // line; the next check does the same for the recovery.
    EXPECT_EQ(said.find(lost), said.rfind(lost)) << said;
    EXPECT_EQ(said.find("written again"), said.rfind("written again")) << said;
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
    // The upload is refused for want of a token, and the reason comes back in the reply to the
    // request itself.
    EXPECT_EQ(lxtest::askSocket(socketPath, "notify 30"), "error not sent: no login token (setting logined_user_info)");

    // The timers stop on the way out, so the exit is prompt.
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
    EXPECT_EQ(home.logText().find("verification"), std::string::npos);
}

// A bind while another user is bound moves the monitor to the new user's
// history: the plug-in hears the unbind, then the bind.
TEST_F(TrayHostTest, BindingAnotherUserSwitchesTheMonitor) {
    if (!std::filesystem::exists(lxtest::buildModuleDir() + "/liblxappaware.so"))
        GTEST_SKIP() << "the plug-in is not built";
    // A cycle a second, so the new user's history appears soon.
    home.writeEncryptedConfig(std::string(kConfig).replace(std::string(kConfig).find("60"), 2, "2"));
    auto host = startHost();
    EXPECT_TRUE(logEventually("onDeviceBind, user[ tester ]")) << home.logText();

    EXPECT_EQ(lxtest::askSocket(socketPath, "bind bob"), "ok bound bob (tester unbound first)");
    EXPECT_TRUE(logEventually("onDeviceBind, user[ bob ]")) << home.logText();
    const std::string log = home.logText();
    const size_t bob = log.find("onDeviceBind, user[ bob ]");
    // Searches backwards from bob's bind, so the unbind has to stand before it; finding both lines
    // somewhere in the log would not show the order.
    EXPECT_NE(log.rfind("onDeviceUnBind", bob), std::string::npos) << log;
    const std::string history = home.file("Documents/bob/appaware/appaware.dat");
    // A cycle takes about 2 s now; the long limit is for a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(history) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(history)) << home.logText();

    // The same user again is no switch.
    EXPECT_EQ(lxtest::askSocket(socketPath, "bind bob"), "ok bound bob");
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
}

// notify 30 waits for the upload and says how it went; a failure is exit 1.
TEST_F(TrayHostTest, NotifyReportsTheUploadsOutcome) {
    if (!std::filesystem::exists(lxtest::buildModuleDir() + "/liblxappaware.so"))
        GTEST_SKIP() << "the plug-in is the uploader";
    // Declared before the host, so it is destroyed after it and is there for as long as the host
    // may upload.
    lxtest::HttpTestServer server;
    auto host = startHost();
    EXPECT_TRUE(logEventually("onDeviceBind, user[ tester ]")) << home.logText();
    // The upload timer's first round, at the bind, is over before the
    // settings allow an upload: every request is one of ours.
    EXPECT_TRUE(logEventually("sync software info force")) << home.logText();
    const std::string secret = "t0ken-never-shown";
    struct Case {
        std::function<void()> setUp;
        int exitCode;
        std::string said;  // on standard output when 0, else on standard error
    };
    // The cases build on each other and must keep this order: each one keeps the settings made
    // before it and removes or adds one obstacle, from no token through upload off and no server
    // to success, a refusal by the server and a port nobody listens on.
    const Case cases[] = {
        {[] {}, 1, "lxsuite: notify: not sent: no login token (setting logined_user_info)"},
        {[&] { home.setSetting("logined_user_info", R"({"token":")" + secret + R"("})"); }, 1,
         "lxsuite: notify: not sent: the upload is off (setting cloud_log_enabled is not true)"},
        {[&] { home.setSetting("cloud_log_enabled", "true"); }, 1,
         "lxsuite: notify: not sent: no server (setting server_base_address)"},
        {[&] { home.setSetting("server_base_address", server.baseUrl()); }, 0, "sent: HTTP 200"},
        {[&] { server.setStatus(503); }, 1, "lxsuite: notify: upload refused: HTTP 503"},
        {[&] {
             home.setSetting("server_base_address",
                             "http://127.0.0.1:" + std::to_string(lxtest::HttpTestServer::closedPort()));
         },
         1, "lxsuite: notify: upload failed: "},
    };
    for (const Case& c : cases) {
        c.setUp();
        // The tool itself waits up to 30 s for the upload, so its own limit here has to be well
        // above that.
        const auto run = lxtest::runLxsuite({"notify", "30"}, 120);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_EQ(run.out.rfind("waiting for the host's upload", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("(at most 30 s, setting http_timeout_ms)\n"), std::string::npos) << run.out;
        const std::string& said = c.exitCode == 0 ? run.out : run.err;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The token must appear neither in the messages nor in the errors, whatever the outcome.
        EXPECT_EQ((run.out + run.err).find(secret), std::string::npos);
    }
    // The first three cases end before a request is made, and the last goes to the closed port, so
    // two reach the server.
    EXPECT_EQ(server.requests().size(), 2u);  // the one sent and the one refused
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
}

TEST_F(TrayHostTest, WarnsOnceWhenTheConfigurationDidNotLoad) {
    if (!std::filesystem::exists(lxtest::buildModuleDir() + "/liblxappaware.so"))
        GTEST_SKIP() << "only a host with the plug-in has a configuration to load";
    // The run with the good configuration comes first and must stay silent, which shows that the
    // warning below is due to the changed file.
    auto host = startHost("good.out");
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
    EXPECT_EQ(host->output().find("warning"), std::string::npos) << host->output();

    home.writeEncryptedConfig("<ApplicationAware><Sampling/></ApplicationAware>");
    // The new host starts before the assignment destroys the old object, which works because the
    // old host was stopped above and has released the home.
    host = startHost("bad.out");
    EXPECT_EQ(host->stop(SIGTERM), 0) << host->output();
    const std::string said = host->output();
    const std::string warning = "lxtray: warning: the threshold configuration did not load (no <SystemPerf>";
    EXPECT_NE(said.find(warning), std::string::npos) << said;
    EXPECT_EQ(said.find("warning"), said.rfind("warning")) << said;
}

TEST(LxsuiteTool, HelpOnEveryCommand) {
    lxtest::SuiteHome home;
    for (const char* command : {"init", "config", "start", "bind", "unbind", "notify", "status", "set", "get"}) {
        const auto run = lxtest::runLxsuite({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command << ": " << run.err;
        EXPECT_EQ(run.out.rfind("Usage: lxsuite " + std::string(command), 0), 0u) << run.out;
    }
    EXPECT_EQ(lxtest::runLxsuite({"--help"}).exitCode, 0);
    // Asking for help is a success, but calling the tool with nothing is a wrong command line and
    // gives 2 like the others.
    EXPECT_EQ(lxtest::runLxsuite({}).exitCode, 2);
}

}  // namespace
