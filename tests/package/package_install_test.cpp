// The Debian package installed for real: as root with CI set only, since it
// changes the machine (and alone, so no other test sees it come and go).
// dpkg -i, the programs and the host from /usr, then dpkg --purge.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "package_files.h"

namespace {

namespace fs = std::filesystem;

TEST(DebianPackageInstall, InstallsWithDpkgAndRunsFromUsr) {
    if (::getuid() != 0 || !std::getenv("CI")) GTEST_SKIP() << "dpkg -i only as root in CI (CI set)";
    const auto installed =
        lxtest::runProgram("/usr/bin/dpkg-query", {"--show", "--showformat=${Status}", "lxappaware"});
    if (installed.out.find("installed") != std::string::npos &&
        installed.out.find("not-installed") == std::string::npos)
        GTEST_SKIP() << "lxappaware is installed on this machine already; not replacing it";

    struct Purge {
        ~Purge() { lxtest::runProgram("/usr/bin/dpkg", {"--purge", "lxappaware"}, 120); }
    } purge;
    const auto install = lxtest::runProgram("/usr/bin/dpkg", {"--install", lxtest::packageFile()}, 120);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    const auto version = lxtest::runProgram("/usr/bin/lxsuite", {"--version"});
    EXPECT_EQ(version.out, std::string("lxsuite ") + LXTEST_VERSION + "\n") << version.err;
    if (fs::exists("/usr/bin/systemd-analyze")) {
        const auto verify = lxtest::runProgram("/usr/bin/systemd-analyze",
                                               {"verify", "--man=no", "/usr/lib/systemd/user/lxtray.service"});
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
    }
    lxtest::expectHostRunsFrom("/usr");
}

}  // namespace
