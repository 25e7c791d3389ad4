// The machine scan: against a small package database made in the test, and
// against this machine's own through the real lxsuite program.
#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <lxsuite/catalog.h>
#include <nlohmann/json.hpp>

#include "catalog_file.h"
#include "catalog_scanner.h"
#include "catalog_tool_run.h"
#include "suite_fixture.h"

namespace {

namespace fs = std::filesystem;
using lxsuite::catalog::CatalogEntry;

// The parent folders are made first, then the text is written and the stream closed within its own
// statement, and the mode is set last. The default mode has no execute bit, so a file counts as a
// program only when the caller passes one.
void writeText(const fs::path& path, const std::string& text,
               fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    fs::permissions(path, mode);
}

const fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

// Builds a miniature machine below the test's home and points the scan sources at it. Tests may
// change sources before they hand it to a scanner, as the one for the missing database does.
class ScanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = home.file("machine");
        bin = root + "/usr/bin";
        writeText(bin + "/tool", "#!/bin/sh\n", kExecutable);
        // Listed by the package and placed in a program folder, but not executable, so it must not
        // show up among the executables.
        writeText(bin + "/tool-data", "not a program\n");
        // Resolves to the tool itself, so the expected list holds that program once and not the
        // alias.
        fs::create_symlink(bin + "/tool", bin + "/tool-alias");
        writeText(root + "/usr/sbin/toold", "#!/bin/sh\n", kExecutable);
        writeText(root + "/usr/lib/tool/helper", "#!/bin/sh\n", kExecutable);  // not in bin/
        writeText(root + "/usr/share/tool/data.txt", "data\n");
        writeText(root + "/usr/share/doc/tool/README", "doc\n");
        writeText(bin + "/multi", "#!/bin/sh\n", kExecutable);
        // The program exists on disk although its package is no longer installed. That leaves the
        // status record as the reason to omit it.
        writeText(bin + "/removed", "#!/bin/sh\n", kExecutable);

        // The last word of Status decides: "hold ok installed" is in, "deinstall ok config-files"
        // is out. The description has continuation lines, including " .", which must not be taken
        // for the empty line that ends a record. The last record has no empty line after it and
        // must still be read.
        writeText(root + "/status",
                  "Package: tool\nStatus: install ok installed\nMaintainer: Tool Makers <t@example.org>\n"
                  "Version: 1.2-3\nArchitecture: amd64\nDescription: a tool\n multi-line\n .\n text\n\n"
                  "Package: removed\nStatus: deinstall ok config-files\nArchitecture: amd64\n\n"
                  "Package: docs\nStatus: install ok installed\nArchitecture: all\n\n"
                  "Package: multi\nStatus: hold ok installed\nArchitecture: amd64\nMaintainer: M\n");
        std::string info = root + "/info";
        // Like a real package list, this one names folders as well as files. The program paths
        // carry the root because the scan has to find them on disk.
        writeText(info + "/tool.list", "/.\n/usr\n/usr/bin\n" + bin + "/tool\n" + bin + "/tool-data\n" + bin +
                                           "/tool-alias\n" + root + "/usr/sbin/toold\n" + root +
                                           "/usr/share/tool/data.txt\n" + root + "/usr/share/doc/tool/README\n" + root +
                                           "/usr/lib/tool/helper\n");
        writeText(info + "/removed.list", bin + "/removed\n");
        writeText(info + "/docs.list", "/usr/share/doc/docs/README\n");
        // dpkg adds the architecture to the list name of some packages, so the scan must find this
        // list as well as the plainly named ones.
        writeText(info + "/multi:amd64.list", bin + "/multi\n");

        // The command stands in quotes behind env and a variable, and must still be matched to the
        // tool. The French name and the name in the action group must not replace "Tool Deluxe".
        writeText(root + "/applications/a-tool.desktop",
                  "[Desktop Entry]\nType=Application\nName=Tool Deluxe\nName[fr]=Outil\nIcon=tool-icon\n"
                  "Exec=env LANG=C \"tool\" --open %U\n[Desktop Action New]\nName=New window\n");
        writeText(root + "/applications/b-tool.desktop", "[Desktop Entry]\nName=Second Entry\nExec=" + bin + "/tool\n");
        // Names the program of multi but has the type Link, so it must not supply a display name.
        // The test expects multi to fall back to its package name.
        writeText(root + "/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=Not a program\nExec=multi\n");
        // A folder named like the package is what gives multi its data folder; tool has none and
        // gets an empty list.
        fs::create_directories(root + "/appdata/multi");

        sources.dpkgStatus = root + "/status";
        sources.dpkgInfoDir = info;
        sources.desktopDirs = {root + "/applications"};
        sources.programPath = {root + "/usr/sbin", bin};
        sources.appDataFolder = root + "/appdata";
    }

    lxtest::SuiteHome home;
    std::string root, bin;
    lxsuite::catalog::ScanSources sources;
};

TEST_F(ScanFixture, InstalledPackagesWithProgramsBecomeApplications) {
    std::vector<CatalogEntry> apps;
    std::string error;
    ASSERT_TRUE(lxsuite::catalog::CatalogScanner(sources).scan(apps, error)) << error;
    ASSERT_EQ(apps.size(), 2u);  // not removed (config files only), not docs (no program)

    const CatalogEntry& multi = apps[0];
    EXPECT_EQ(multi.id, "multi");
    EXPECT_EQ(multi.displayName, "multi");
    EXPECT_EQ(multi.executables, std::vector<std::string>{fs::canonical(bin + "/multi").string()});
    EXPECT_EQ(multi.dataFolders, std::vector<std::string>{"%appdata%/multi"});
    EXPECT_EQ(multi.installLocation, "");  // no folder of its own; never the shared bin folder

    const CatalogEntry& tool = apps[1];
    EXPECT_EQ(tool.id, "tool");
    EXPECT_EQ(tool.publisher, "Tool Makers <t@example.org>");
    EXPECT_EQ(tool.version, "1.2-3");
    EXPECT_EQ(tool.displayName, "Tool Deluxe");  // first desktop entry in name order
    EXPECT_EQ(tool.displayIcon, "tool-icon");
    // The scan reports resolved paths, so the expected ones are built from the resolved root in
    // case the home itself lies behind a link.
    std::string canonicalRoot = fs::canonical(root).string();
    // The order is not that of programPath, which names the sbin folder first.
    EXPECT_EQ(tool.executables,
              (std::vector<std::string>{canonicalRoot + "/usr/bin/tool", canonicalRoot + "/usr/sbin/toold"}));
    // The helper is not an expected executable, since its folder is not in programPath, but that
    // folder is the expected install location.
    EXPECT_EQ(tool.installLocation, canonicalRoot + "/usr/lib/tool");
    EXPECT_TRUE(tool.dataFolders.empty());
}

TEST_F(ScanFixture, MissingPackageDatabaseIsAnError) {
    sources.dpkgStatus = root + "/no-such-status";
    std::vector<CatalogEntry> apps;
    std::string error;
    EXPECT_FALSE(lxsuite::catalog::CatalogScanner(sources).scan(apps, error));
    // The message has to name the file that could not be read.
    EXPECT_NE(error.find("no-such-status"), std::string::npos);
}

TEST_F(ScanFixture, WrittenFileReadsBackAndReplacesAtomically) {
    std::vector<CatalogEntry> apps;
    std::string error;
    ASSERT_TRUE(lxsuite::catalog::CatalogScanner(sources).scan(apps, error));
    // The byte 0xff can't occur in valid UTF-8. It is expected back as the three bytes EF BF BD,
    // the encoding of the replacement character U+FFFD.
    apps[0].displayName = "bad \xff byte";  // replaced, not fatal
    std::string path = home.file("Config/sub/catalog.json");
    ASSERT_TRUE(lxsuite::catalog::writeCatalogFile(path, apps, error)) << error;
    auto back = lxsuite::catalog::readCatalogFile(path);
    ASSERT_EQ(back.size(), apps.size());
    EXPECT_EQ(back[1].executables, apps[1].executables);
    EXPECT_EQ(back[0].displayName, "bad \xEF\xBF\xBD byte");
    for (const auto& item : fs::directory_iterator(home.file("Config/sub")))
        EXPECT_EQ(item.path().filename(), "catalog.json") << "temporary file left behind";
    // The same entries were just written elsewhere, so it is the path under Config/seed that has
    // to make this call fail.
    EXPECT_FALSE(lxsuite::catalog::writeCatalogFile(home.file("Config/seed/catalog.json"), apps, error));
}

// The second file is needed as well because the test below looks up the application that owns ls.
bool hasDpkg() { return fs::exists("/var/lib/dpkg/status") && fs::exists("/usr/bin/ls"); }

TEST(CatalogScanOfThisMachine, ToolWritesACatalogueTheModuleUses) {
    if (!hasDpkg()) GTEST_SKIP() << "no Debian package database here";
    lxtest::SuiteHome home;
    auto run = lxtest::runLxsuite({"catalog", "scan"}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("applications written to"), std::string::npos) << run.out;
    // One newline in the whole output means the scan reports in a single line.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;

    auto doc = nlohmann::json::parse(home.readFile("Config/catalog.json"));
    ASSERT_TRUE(doc["applications"].is_array());
    ASSERT_FALSE(doc["applications"].empty());
    for (const auto& app : doc["applications"]) {
        ASSERT_TRUE(app["id"].is_string());
        ASSERT_FALSE(app["executables"].empty()) << app["id"];
        for (const auto& exe : app["executables"]) ASSERT_TRUE(fs::exists(exe.get<std::string>())) << exe;
    }

    void* module = ::dlopen((lxtest::buildModuleDir() + "/liblxcatalog.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto get = reinterpret_cast<lxsuite::GetLocalAppCenterFn>(::dlsym(module, "GetLocalAppCenter"));
    ASSERT_NE(get, nullptr);
    // The catalogue is compared with the resolved path, since ls or one of its folders may be a
    // link.
    std::string ls = fs::canonical("/usr/bin/ls").string();
    lxsuite::IApplication* app = get()->findByPath(ls.c_str());
    ASSERT_NE(app, nullptr) << ls;
    EXPECT_STREQ(app->appId(), "coreutils");
    EXPECT_STRNE(app->publisher(), "");
}

// The scan says how much of the catalogue the configuration leaves out,
// until watch-catalog takes it all in.
TEST(CatalogScanOfThisMachine, SaysHowManyApplicationsAreNotWatched) {
    if (!hasDpkg()) GTEST_SKIP() << "no Debian package database here";
    lxtest::SuiteHome home;
    auto run = lxtest::runLxsuite({"catalog", "scan"}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The new home has no configuration that loads, so the scan must say so and name the file
    // instead of giving a number.
    EXPECT_NE(run.out.find("; none watched: " + home.file("Config/appaware.xml") + " does not load"), std::string::npos)
        << run.out;

    // Watches a single application of the catalogue, so the scan should report the rest: with 300
    // entries it would say 299.
    home.writeEncryptedConfig("<ApplicationAware><Threshold AppID=\"coreutils\"/><SystemPerf/></ApplicationAware>");
    run = lxtest::runLxsuite({"catalog", "scan"}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const size_t count = nlohmann::json::parse(home.readFile("Config/catalog.json"))["applications"].size();
    // With just one entry the expected number would be 0, and the message checked below would have
    // nothing to count.
    ASSERT_GT(count, 1u);
    EXPECT_NE(run.out.find("; " + std::to_string(count - 1) + " not watched (lxsuite config watch-catalog"),
              std::string::npos)
        << run.out;

    // Adds the rest of the catalogue to the configuration, which the next scan must reflect.
    ASSERT_EQ(lxtest::runLxsuite({"config", "watch-catalog"}).exitCode, 0);
    run = lxtest::runLxsuite({"catalog", "scan"}, 120);
    EXPECT_NE(run.out.find("; all watched\n"), std::string::npos) << run.out;
}

TEST(CatalogTool, HelpAndBadArguments) {
    lxtest::SuiteHome home;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    for (const Case& c : {Case{{"catalog", "--help"}, 0}, Case{{"catalog", "scan", "--help"}, 0}, Case{{"catalog"}, 2},
                          Case{{"catalog", "bogus"}, 2}, Case{{"catalog", "scan", "extra"}, 2}}) {
        auto run = lxtest::runLxsuite(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << run.err;
        // Help goes to standard output with exit code 0; a wrong call ends with 2 and must explain
        // itself on standard error.
        if (c.exitCode == 0)
            EXPECT_NE(run.out.find("Usage: lxsuite catalog"), std::string::npos);
        else
            EXPECT_FALSE(run.err.empty());
    }
    // Neither the help calls nor the rejected ones may have scanned, not even "catalog scan
    // extra", which starts like a valid call.
    EXPECT_FALSE(fs::exists(home.file("Config/catalog.json")));
}

}  // namespace
