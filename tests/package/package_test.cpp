// The Debian package of this tree (made by the deb_package_build step):
// what it declares and holds, and that the programs run from the unpacked
// tree, the host finding its modules there.
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "host_process.h"
#include "package_files.h"
#include "suite_fixture.h"

namespace {

namespace fs = std::filesystem;

// dpkg-deb prints the value of a single requested field without its name and ends it with a
// newline, which exact comparisons must include. EXPECT is used because ASSERT cannot stand in a
// function that returns a value.
std::string controlField(const std::string& field) {
    const auto run = lxtest::runProgram("/usr/bin/dpkg-deb", {"--field", lxtest::packageFile(), field});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
}

TEST(DebianPackage, DeclaresItsNameVersionAndLibraries) {
    EXPECT_EQ(controlField("Package"), "lxappaware\n");
    EXPECT_EQ(controlField("Version"), std::string(LXTEST_VERSION) + "\n");
    const std::string depends = controlField("Depends");
    // A substring is enough, since the field also holds version limits and package names may end
    // in a library version: "libssl" is found in "libssl3".
    for (const char* library : {"libc6", "libstdc++6", "libsqlcipher0", "libpugixml", "libssl", "libcurl"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " not in: " << depends;
}

TEST(DebianPackage, HoldsTheProgramsModulesUnitCompletionAndManPages) {
    // Paths are relative to the unpacked root, so they have no leading slash.
    std::vector<std::string> files = {"usr/bin/lxsuite", "usr/bin/lxtray", "usr/lib/lxsuite/liblxappaware.so",
                                      "usr/lib/systemd/user/lxtray.service",
                                      "usr/share/bash-completion/completions/lxsuite"};
    // Each name is completed below: "lxbase" becomes usr/lib/lxsuite/liblxbase.so.
    for (const char* module :
         {"lxbase", "VOKBase", "lxguard", "module.base", "lxaccount", "lxconfig", "lxcatalog", "lxeventlog"})
        files.push_back(std::string("usr/lib/lxsuite/lib") + module + ".so");
    // An ordinary if, not #ifdef: the build must define the macro with a value, and 0 leaves the
    // pages unchecked.
    if (LXTEST_MAN_PAGES) {
        files.push_back("usr/share/man/man1/lxsuite.1");
        files.push_back("usr/share/man/man1/lxtray.1");
    }
    // EXPECT lets the loop go on, so one run names every absent file.
    for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(lxtest::unpackedRoot() + "/" + file)) << file;

    const std::string unit = lxtest::readText(lxtest::unpackedRoot() + "/usr/lib/systemd/user/lxtray.service");
    // The newlines on both sides demand the whole line; an added argument or a commented-out entry
    // would not match.
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/lxtray\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nRestart=on-failure\n"), std::string::npos) << unit;
    // %h is systemd's specifier for the user's home directory and stands unexpanded in the unit
    // file.
    EXPECT_NE(unit.find("(log: %h/.local/share/lxsuite/Logs/lxsuite.log)"), std::string::npos) << unit;
}

TEST(DebianPackage, ProgramsTellTheirVersion) {
    for (const char* program : {"lxsuite", "lxtray"}) {
        const auto run = lxtest::runProgram(lxtest::unpackedRoot() + "/usr/bin/" + program, {"--version"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, std::string(program) + " " + LXTEST_VERSION + "\n");
    }
}

TEST(DebianPackage, TheUnpackedHostFindsItsModulesBesideIt) {
    lxtest::expectHostRunsFrom(lxtest::unpackedRoot() + "/usr");
}

// The README's way to let a host of an ordinary user see every process:
// the capability on the installed program (a copy of the unpacked tree,
// owned by root as an installed one is). The host then loads its modules as
// a program with raised rights, and says nothing of hidden processes.
TEST(DebianPackage, WithCapSysPtraceTheHostOfAnOrdinaryUserSeesEveryProcess) {
    // The entry belongs to the C library, and another passwd lookup may overwrite it; its ids are
    // used until the last host run.
    const passwd* nobody = ::getpwnam("nobody");
    if (::getuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody";
    const std::string setcap = "/sbin/setcap";
    if (!fs::exists(setcap)) GTEST_SKIP() << "no setcap (libcap2-bin)";
    // The capability is set on a copy because the other tests share the unpacked tree. The pid in
    // the name keeps simultaneous runs apart.
    const std::string copy = std::string(LXTEST_PACKAGE_DIR) + "/capability-" + std::to_string(::getpid());
    fs::remove_all(copy);
    fs::copy(lxtest::unpackedRoot(), copy, fs::copy_options::recursive);
    // Removes the copy on every way out of the test, including the later skip and failed
    // assertions.
    struct Remove {
        std::string path;
        ~Remove() { fs::remove_all(path); }
    } remove{copy};
    // Gives the top folder mode 0755, so that nobody can pass through it to the program. Entries
    // below keep their own modes.
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);

    lxtest::SuiteHome home;
    // lchown changes a symbolic link itself, not what it points to.
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry.path();
    // The iterator yields only what is inside the home, so the folder itself needs its own call.
    ASSERT_EQ(::chown(home.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string hidden = "sees the programs and I/O of nobody's processes only";
    // Each run stops its host before returning, so the second can use the same socket path.
    // Separate output names keep the first run's message out of the second search.
    const auto runHost = [&](const char* outputName) {
        lxtest::HostProcess host(copy + "/usr/bin/lxtray", home.file(outputName), nobody->pw_uid, nobody->pw_gid);
        EXPECT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
        EXPECT_EQ(host.stop(SIGTERM), 0) << host.output();
        return host.output();
    };

    // The message must appear here first, or its absence in the second run would prove nothing.
    const std::string without = runHost("without.out");
    ASSERT_NE(without.find(hidden), std::string::npos) << without;
    // "ep" makes the capability permitted and effective, so the program holds it from exec on
    // without raising it itself.
    const auto set = lxtest::runProgram(setcap, {"cap_sys_ptrace+ep", copy + "/usr/bin/lxtray"});
    if (set.exitCode != 0) GTEST_SKIP() << "this file system keeps no capabilities: " << set.err;
    const std::string with = runHost("with.out");
    EXPECT_EQ(with.find(hidden), std::string::npos) << with;
    // Shows that the host did start and write; the two searches for absent text would also pass on
    // empty output.
    EXPECT_NE(with.find("lxtray: serving"), std::string::npos) << with;
    EXPECT_EQ(with.find("without the plug-in"), std::string::npos) << with;
}

}  // namespace
