/*
 * Checks the Windows side of module lookup and path handling: names become DLL file names, loaded
 * modules are found without loading others, and paths use backslashes. Modules known to be in the
 * process, kernel32 and the test program itself, serve as the positive cases.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "child_process.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/windows/wide_text.h"

using namespace lxappaware::platform;

namespace {

TEST(ModuleFileName, SuiteNamesAreDllFiles) {
    struct Case {
        const char* name;
        const char* file;
    };
    // A name without .dll gains it, even module.base, whose dot starts no known suffix.
    // Separators, double dots and an empty stem give an empty name.
    for (const Case c : {Case{"lxbase.dll", "lxbase.dll"}, Case{"VOKBase.dll", "VOKBase.dll"},
                         Case{"module.base", "module.base.dll"}, Case{"LXBASE.DLL", "LXBASE.DLL"},
                         Case{"lxeventlog", "lxeventlog.dll"}, Case{"", ""}, Case{".dll", ""},
                         Case{"..\\lxbase.dll", ""}, Case{"a/b.dll", ""}, Case{"a\\b.dll", ""}, Case{"x..y", ""}})
        EXPECT_EQ(moduleFileName(c.name), c.file) << c.name;
}

TEST(FindLoadedModule, FindsLoadedModulesOnlyAndTheirExports) {
    ModuleHandle kernel = findLoadedModule("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(findExport(kernel, "GetProcAddress"), nullptr);
    EXPECT_EQ(findExport(kernel, "noSuchExport"), nullptr);
    EXPECT_EQ(findExport(nullptr, "GetProcAddress"), nullptr);
    EXPECT_EQ(findLoadedModule("lxeventlog.dll"), nullptr);
    // Refused for its path, although kernel32 itself is loaded.
    EXPECT_EQ(findLoadedModule("..\\kernel32.dll"), nullptr);
}

// Exists only to supply an address inside the test program.
void markerFunction() {}

TEST(ModuleFolderOf, TheFolderOfTheFileHoldingTheAddress) {
    const std::string image = fromWide(lxtest::ownImagePath());
    // The expected folder ends before the last backslash, without a trailing separator.
    EXPECT_EQ(moduleFolderOf(reinterpret_cast<const void*>(&markerFunction)), image.substr(0, image.rfind('\\')));
    EXPECT_EQ(moduleFolderOf(nullptr), "");
}

TEST(Paths, BackslashJoinsAndEitherSeparatorEndsAFolder) {
    EXPECT_EQ(kPathSeparator, '\\');
    EXPECT_EQ(joinPath("C:\\Users\\a", "Config"), "C:\\Users\\a\\Config");
    EXPECT_EQ(joinPath("", "Config"), "");
    EXPECT_EQ(joinPath("C:\\a", ""), "C:\\a");
    EXPECT_EQ(fileNamePart("C:\\a\\b.exe"), "b.exe");
    EXPECT_EQ(fileNamePart("C:/a/b.exe"), "b.exe");
    EXPECT_EQ(fileNamePart("b.exe"), "b.exe");
    EXPECT_EQ(fileNamePart("C:\\a\\"), "");
}

TEST(Paths, RoamingApplicationDataFolderExists) {
    const std::string folder = userAppDataFolder();
    ASSERT_FALSE(folder.empty());
    const DWORD attributes = GetFileAttributesW(toWide(folder).c_str());
    // This value has all bits set, so the directory check below would accept a missing folder.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
