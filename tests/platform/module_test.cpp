/*
 * Checks how suite module names become Linux library file names, how loaded modules and their
 * exports are looked up, and how an address leads back to its folder. One lookup test demands null
 * for a module that was not loaded; the other loads the library itself with dlopen and then
 * expects the lookup to find it. ASCII case folding is tested here too.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/module.h"
#include "platform/text.h"
#include "suite_fixture.h"

using namespace lxappaware::platform;

namespace {

TEST(ModuleFileName, MapsSuiteNames) {
    EXPECT_EQ(moduleFileName("lxbase.dll"), "liblxbase.so");
    EXPECT_EQ(moduleFileName("VOKBase.dll"), "libVOKBase.so");
    EXPECT_EQ(moduleFileName("module.base"), "libmodule.base.so");
    EXPECT_EQ(moduleFileName("lxappaware.dll"), "liblxappaware.so");
    // The suffix is matched in either case, but the stem keeps its capitals, which matter on a
    // case-sensitive file system.
    EXPECT_EQ(moduleFileName("LXBASE.DLL"), "libLXBASE.so");
    // Nothing that could leave the module folder, and no empty stem.
    for (const char* refused : {"", ".dll", "../lxbase.dll", "a/b.dll", "a\\b.dll", "..", "x..y"})
        EXPECT_EQ(moduleFileName(refused), "") << refused;
}

TEST(AsciiLowerCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(asciiLowerCase("AbC-Z@[`"), "abc-z@[`");
    EXPECT_EQ(asciiLowerCase(u"\u00C4B\u0130"), u"\u00C4b\u0130");
}

// Each test runs in a process of its own, so "not loaded" is real here.
TEST(FindLoadedModule, NeverLoadsAModule) {
    EXPECT_EQ(findLoadedModule("lxeventlog.dll"), nullptr);
    // Asked twice, because a first lookup that loaded the module as a side effect would make this
    // one succeed.
    EXPECT_EQ(findLoadedModule("lxeventlog.dll"), nullptr);
    EXPECT_EQ(findLoadedModule("no-such-module.dll"), nullptr);
    EXPECT_EQ(findExport(nullptr, "writeLog"), nullptr);
}

TEST(FindLoadedModule, FindsALoadedModuleByItsName) {
    const std::string file = lxtest::buildModuleDir() + "/liblxeventlog.so";
    void* own = dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(own, nullptr) << dlerror();

    ModuleHandle found = findLoadedModule("lxeventlog.dll");
    // dlopen gives the same handle for an object that is already loaded, so equality proves it is
    // the same library.
    EXPECT_EQ(found, own);
    void* entry = findExport(found, "openInsertSession");
    EXPECT_NE(entry, nullptr);
    EXPECT_EQ(findExport(found, "noSuchExport"), nullptr);
    EXPECT_EQ(moduleFolderOf(entry), lxtest::buildModuleDir());

    dlclose(own);
}

TEST(ModuleFolderOf, UnknownAddressGivesEmpty) { EXPECT_EQ(moduleFolderOf(nullptr), ""); }

}  // namespace
