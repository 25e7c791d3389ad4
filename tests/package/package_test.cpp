// The Debian package of this tree (made by the deb_package_build step):
// what it declares and holds, and that the programs run from the unpacked
// tree, the host finding its modules there. As root with CI set, it is also
// installed with dpkg, run from /usr and purged again.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "host_process.h"
#include "suite_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kPackage = std::string(LXTEST_PACKAGE_DIR) + "/lxappaware.deb";
const std::string kRoot = std::string(LXTEST_PACKAGE_DIR) + "/root";

const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"\"><CPU Level=\"2\">80</CPU><Memory Level=\"2\">50</Memory><IO Level=\"2\">500</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"0\">0</Score></TieredScore>"
    "</SystemPerf></ApplicationAware>";

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string controlField(const std::string& field) {
    const auto run = lxtest::runProgram("/usr/bin/dpkg-deb", {"--field", kPackage, field});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Runs the host `prefix`/bin/lxtray over a fresh suite home and checks it
// loaded the modules and the plug-in from `prefix`/lib/lxsuite.
void expectHostRunsFrom(const std::string& prefix) {
    lxtest::SuiteHome home;
    home.writeEncryptedConfig(kConfig);
    lxtest::HostProcess host(prefix + "/bin/lxtray", home.file("tray.out"), ::getuid(), ::getgid());
    ASSERT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
    const auto status = lxtest::runProgram(prefix + "/bin/lxsuite", {"status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out.rfind("bound=tester device=device-test-1 pid=" + std::to_string(host.pid()), 0), 0u)
        << status.out;
    // The plug-in hears the stored binding when it starts.
    EXPECT_TRUE(eventually([&] { return home.logText().find("onDeviceBind, user[ tester ]") != std::string::npos; }))
        << home.logText() << host.output();
    EXPECT_EQ(host.stop(SIGTERM), 0) << host.output();
    EXPECT_EQ(host.output().find("without the plug-in"), std::string::npos) << host.output();
    EXPECT_EQ(home.logText().find("verification"), std::string::npos) << home.logText();
}

TEST(DebianPackage, DeclaresItsNameVersionAndLibraries) {
    EXPECT_EQ(controlField("Package"), "lxappaware\n");
    EXPECT_EQ(controlField("Version"), std::string(LXTEST_VERSION) + "\n");
    const std::string depends = controlField("Depends");
    for (const char* library : {"libc6", "libstdc++6", "libsqlcipher0", "libpugixml", "libssl", "libcurl"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " not in: " << depends;
}

TEST(DebianPackage, HoldsTheProgramsModulesUnitCompletionAndManPages) {
    std::vector<std::string> files = {"usr/bin/lxsuite", "usr/bin/lxtray", "usr/lib/lxsuite/liblxappaware.so",
                                      "usr/lib/systemd/user/lxtray.service",
                                      "usr/share/bash-completion/completions/lxsuite"};
    for (const char* module :
         {"lxbase", "VOKBase", "lxguard", "module.base", "lxaccount", "lxconfig", "lxcatalog", "lxeventlog"})
        files.push_back(std::string("usr/lib/lxsuite/lib") + module + ".so");
    if (LXTEST_MAN_PAGES) {
        files.push_back("usr/share/man/man1/lxsuite.1");
        files.push_back("usr/share/man/man1/lxtray.1");
    }
    for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(kRoot + "/" + file)) << file;

    const std::string unit = readText(kRoot + "/usr/lib/systemd/user/lxtray.service");
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/lxtray\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nRestart=on-failure\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("(log: %h/.local/share/lxsuite/Logs/lxsuite.log)"), std::string::npos) << unit;
}

TEST(DebianPackage, ProgramsTellTheirVersion) {
    for (const char* program : {"lxsuite", "lxtray"}) {
        const auto run = lxtest::runProgram(kRoot + "/usr/bin/" + program, {"--version"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, std::string(program) + " " + LXTEST_VERSION + "\n");
    }
}

TEST(DebianPackage, TheUnpackedHostFindsItsModulesBesideIt) { expectHostRunsFrom(kRoot + "/usr"); }

TEST(DebianPackage, InstallsWithDpkgAndRunsFromUsr) {
    if (::getuid() != 0 || !std::getenv("CI")) GTEST_SKIP() << "dpkg -i only as root in CI (CI set)";
    const auto installed =
        lxtest::runProgram("/usr/bin/dpkg-query", {"--show", "--showformat=${Status}", "lxappaware"});
    if (installed.out.find("installed") != std::string::npos &&
        installed.out.find("not-installed") == std::string::npos)
        GTEST_SKIP() << "lxappaware is installed on this machine already; not replacing it";

    struct Purge {
        ~Purge() { lxtest::runProgram("/usr/bin/dpkg", {"--purge", "lxappaware"}, 120); }
    } purge;
    const auto install = lxtest::runProgram("/usr/bin/dpkg", {"--install", kPackage}, 120);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    const auto version = lxtest::runProgram("/usr/bin/lxsuite", {"--version"});
    EXPECT_EQ(version.out, std::string("lxsuite ") + LXTEST_VERSION + "\n") << version.err;
    if (fs::exists("/usr/bin/systemd-analyze")) {
        const auto verify = lxtest::runProgram("/usr/bin/systemd-analyze",
                                               {"verify", "--man=no", "/usr/lib/systemd/user/lxtray.service"});
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
    }
    expectHostRunsFrom("/usr");
}

}  // namespace
