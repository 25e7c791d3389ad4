// The Debian package of this tree (made by the deb_package_build step):
// what it declares and holds, and that the programs run from the unpacked
// tree, the host finding its modules there.
#include <filesystem>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "package_files.h"

namespace {

namespace fs = std::filesystem;

std::string controlField(const std::string& field) {
    const auto run = lxtest::runProgram("/usr/bin/dpkg-deb", {"--field", lxtest::packageFile(), field});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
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
    for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(lxtest::unpackedRoot() + "/" + file)) << file;

    const std::string unit = lxtest::readText(lxtest::unpackedRoot() + "/usr/lib/systemd/user/lxtray.service");
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/lxtray\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nRestart=on-failure\n"), std::string::npos) << unit;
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

}  // namespace
