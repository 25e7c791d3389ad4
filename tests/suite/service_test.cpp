// lxsuite service: the user unit it writes and the systemctl calls around
// it. A test machine has no user manager, so systemctl is a script on PATH
// that records its arguments and fails on request; the unit itself goes
// through systemd-analyze verify where systemd is installed.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "suite_fixture.h"

namespace {

namespace fs = std::filesystem;

// An unreadable or missing file gives "", which is how calls() reports that systemctl was not
// asked at all.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets an environment variable while the object lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = ::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        // An empty optional means the variable was not set before, which is not the same as set to
        // "": the first is undone with unsetenv, the second by setting "" again.
        if (previous_)
            ::setenv(name_, previous_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Just the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> previous_;
};

// Each call is appended as one line before the failure is decided, so a failing call is on record
// too. The blanks around both the arguments and the word make it match whole words: "enable" hits
// "--user enable --now lxtray.service" but not "disable".
const char* const kFakeSystemctl =
    "#!/bin/sh\n"
    "echo \"$*\" >> \"$LXTEST_SYSTEMCTL_CALLS\"\n"
    "if [ -n \"$LXTEST_SYSTEMCTL_FAIL\" ]; then\n"
    "  case \" $* \" in *\" $LXTEST_SYSTEMCTL_FAIL \"*) exit 3 ;; esac\n"
    "fi\n"
    "exit 0\n";

class ServiceCommand : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.file("fake-bin"));
        home.writeFile("fake-bin/systemctl", kFakeSystemctl);
        // The lookup on PATH needs the execute bit.
        fs::permissions(home.file("fake-bin/systemctl"), fs::perms::owner_all);
        const char* path = ::getenv("PATH");
        // The folder goes in front, so that the script is found before a real systemctl.
        path_.emplace("PATH", home.file("fake-bin") + ":" + (path ? path : "/usr/bin:/bin"));
    }

    std::string calls() const { return readText(home.file("systemctl.calls")); }
    std::string unitPath() const { return home.file("xdg/systemd/user/lxtray.service"); }

    // An error from systemd-analyze, "" when it accepts the unit or is not
    // installed.
    static std::string systemdRefuses(const std::string& unit) {
        const std::string analyze = "/usr/bin/systemd-analyze";
        if (!fs::exists(analyze)) return "";
        const auto run = lxtest::runProgram(analyze, {"verify", "--man=no", unit}, 60);
        return run.exitCode == 0 ? "" : "exit " + std::to_string(run.exitCode) + ": " + run.err;
    }

    // The order of the members counts: the variables below take their values from home, and as
    // members are destroyed in reverse, the environment is restored while the folder still exists.
    lxtest::SuiteHome home;
    ScopedVariable calls_{"LXTEST_SYSTEMCTL_CALLS", home.file("systemctl.calls")};
    ScopedVariable config_{"XDG_CONFIG_HOME", home.file("xdg")};
    std::optional<ScopedVariable> path_;
};

TEST_F(ServiceCommand, InstallWritesTheUnitOfThisHostAndHomeThenUninstallTakesItAway) {
    auto run = lxtest::runLxsuite({"service", "install"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The whole text is compared, so the order is checked as well: systemd has to reload before it
    // can enable a unit file that is new to it.
    EXPECT_EQ(calls(), "--user daemon-reload\n--user enable --now lxtray.service\n");
    EXPECT_NE(run.out.find(home.file("Logs/lxsuite.log")), std::string::npos) << run.out;

    const std::string unit = readText(unitPath());
    EXPECT_NE(unit.find("\nExecStart=\"" + lxtest::buildBinDir() + "/lxtray\"\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nEnvironment=\"LXSUITE_HOME=" + home.path() + "\"\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nRestart=on-failure\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("Description=lxsuite tray host (log: " + home.file("Logs/lxsuite.log") + ")"),
              std::string::npos)
        << unit;
    EXPECT_NE(unit.find("\nWantedBy=default.target\n"), std::string::npos) << unit;
    struct stat info {};
    ASSERT_EQ(::stat(unitPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(systemdRefuses(unitPath()), "");

    // The script appends, so without this the calls of the install would stand before those of the
    // uninstall.
    fs::remove(home.file("systemctl.calls"));
    run = lxtest::runLxsuite({"service", "uninstall"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The reverse order of the install: the unit is disabled while systemd still knows it, and the
    // reload comes last.
    EXPECT_EQ(calls(), "--user disable --now lxtray.service\n--user daemon-reload\n");
    EXPECT_FALSE(fs::exists(unitPath()));
}

// Blanks, quotes, % and $ in the folders must reach systemd as they are:
// unquoted or unescaped, systemd would split the path, expand specifiers or
// refuse the unit.
TEST_F(ServiceCommand, FoldersWithCharactersSystemdInterpretsAreQuoted) {
    // The literal ends in a backslash and the letter n, not in a line break.
    const std::string odd = home.file("suite 100% $HOME \"q\" \\n");
    fs::create_directories(odd);
    ScopedVariable suiteHome("LXSUITE_HOME", odd);
    ASSERT_EQ(lxtest::runLxsuite({"init"}).exitCode, 0);

    const auto run = lxtest::runLxsuite({"service", "install"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string unit = readText(unitPath());
    // In the quoted value % becomes %%, a quote becomes \" and the backslash becomes \\, while $
    // stays, since systemd expands no variables in Environment=.
    const std::string quotedHome = home.path() + "/suite 100%% $HOME \\\"q\\\" \\\\n";
    EXPECT_NE(unit.find("\nEnvironment=\"LXSUITE_HOME=" + quotedHome + "\"\n"), std::string::npos) << unit;
    // The description is not a quoted value, so here just the % is doubled, and quotes and
    // backslash stay single.
    EXPECT_NE(unit.find("(log: " + home.path() + "/suite 100%% $HOME \"q\" \\n/Logs/lxsuite.log)"), std::string::npos)
        << unit;
    EXPECT_EQ(systemdRefuses(unitPath()), "") << unit;
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    const char* failOn;  // systemctl fails on this word ("" never)
    bool homeSetUp;
    int exitCode;
    const char* error;  // part of standard error
    const char* calls;  // what systemctl was asked
    bool unitLeft;
};

TEST_F(ServiceCommand, FailuresSayWhatFailedAndExitNonZero) {
    // Exit code 1 stands for a command that could not do its work, 2 for a wrong command line, and
    // in the latter cases systemctl is not called. The unit remains after a failed reload or
    // enable because it is written before systemctl is asked.
    const FailureCase cases[] = {
        {"enable fails",
         {"service", "install"},
         "enable",
         true,
         1,
         "systemctl --user enable --now lxtray.service failed (exit 3)",
         "--user daemon-reload\n--user enable --now lxtray.service\n",
         true},
        {"reload fails",
         {"service", "install"},
         "daemon-reload",
         true,
         1,
         "daemon-reload failed (exit 3)",
         "--user daemon-reload\n",
         true},
        {"home not set up", {"service", "install"}, "", false, 1, "is not set up (run: lxsuite init)", "", false},
        {"nothing to uninstall", {"service", "uninstall"}, "", true, 1, "nothing installed", "", false},
        {"not running",
         {"service", "status"},
         "status",
         true,
         1,
         "lxtray.service is not running",
         "--user --no-pager status lxtray.service\n",
         false},
        {"no subcommand", {"service"}, "", true, 2, "a command is required", "", false},
        {"unknown subcommand", {"service", "restart"}, "", true, 2, "unknown command 'restart'", "", false},
        {"extra argument", {"service", "install", "now"}, "", true, 2, "not expected: now", "", false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that does not exist is no error, so the first round passes here too.
        fs::remove(home.file("systemctl.calls"));
        fs::remove(unitPath());
        ScopedVariable fail("LXTEST_SYSTEMCTL_FAIL", c.failOn);
        // Declared outside the if so that the changed home lasts until the tool has run; it is
        // undone at the end of the round.
        std::optional<ScopedVariable> bareHome;
        if (!c.homeSetUp) {
            fs::create_directories(home.file("bare"));
            bareHome.emplace("LXSUITE_HOME", home.file("bare"));
        }
        const auto run = lxtest::runLxsuite(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("lxsuite: service: ", 0), 0u) << run.err;
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(fs::exists(unitPath()), c.unitLeft);
    }
}

TEST_F(ServiceCommand, WithoutSystemctlTheUnitIsWrittenAndTheToolSaysWhatIsMissing) {
    fs::create_directories(home.file("empty-bin"));
    // This hides the fixture's script as well, since PATH now holds nothing but an empty folder.
    ScopedVariable path("PATH", home.file("empty-bin"));
    const auto run = lxtest::runLxsuite({"service", "install"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot run systemctl"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(unitPath()));
}

TEST_F(ServiceCommand, StatusOfARunningServiceIsSystemctlsOwn) {
    const auto run = lxtest::runLxsuite({"service", "status"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(calls(), "--user --no-pager status lxtray.service\n");
}

TEST_F(ServiceCommand, ARelativeSuiteHomeIsRefused) {
    ScopedVariable relative("LXSUITE_HOME", "relative/home");
    // With the working directory set to the home below, the relative path leads to an existing
    // folder, so the refusal is about its form and not about a missing home.
    fs::create_directories(home.file("relative/home/Config"));
    const auto cwd = fs::current_path();
    fs::current_path(home.path());
    const auto run = lxtest::runLxsuite({"service", "install"});
    // Put back before the home goes away, so that later tests do not run in a deleted directory.
    fs::current_path(cwd);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("LXSUITE_HOME must be an absolute path"), std::string::npos) << run.err;
    EXPECT_EQ(calls(), "");
}

}  // namespace
