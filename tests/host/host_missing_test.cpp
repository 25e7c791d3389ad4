/*
 * Checks the plug-in's host layer in a process where the suite's modules are absent: lookups give
 * null, texts come back empty and decryption reports -1. The layout made by formatLogText needs no
 * module, so it is pinned down here as well. The last case loads a counting base library, unloads
 * it and loads it again, then closes it so that the process is left without one.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "host/base_library.h"
#include "host/centres.h"
#include "host/fingerprint.h"
#include "host/log.h"

using namespace lxappaware::host;

namespace {

TEST(FormatLogText, EveryItemThenBlankThenLineFeed) {
    // The first item already ends in a blank and gets another after it, hence the two blanks
    // before the bracket.
    EXPECT_EQ(formatLogText("AppAware::start: ", "[device binded]"), "AppAware::start:  [device binded] \n");
    EXPECT_EQ(formatLogText("threadTimer, timeout:", uint32_t{3600000}), "threadTimer, timeout: 3600000 \n");
    EXPECT_EQ(formatLogText("onDeviceBind, user[", std::string("ann"), "]"), "onDeviceBind, user[ ann ] \n");
    // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    EXPECT_EQ(formatLogText("n", int64_t{-5}, uint32_t{4294967295u}, int32_t{-2147483647 - 1}),
              "n -5 4294967295 -2147483648 \n");
    // A null text counts as an empty item but still gets its blank: "sv", blank, nothing, blank.
    EXPECT_EQ(formatLogText(std::string_view("sv"), static_cast<const char*>(nullptr)), "sv  \n");
    EXPECT_EQ(formatLogText(), "\n");
}

// No suite module is loaded into this process.
TEST(MissingHost, BaseLibraryServicesAreNeutral) {
    EXPECT_EQ(loadHostModule("lxaccount.dll"), nullptr);
    EXPECT_EQ(loadBaseLibrary(), nullptr);
    EXPECT_EQ(baseExport("writeLog"), nullptr);
    EXPECT_EQ(hostExport("lxaccount.dll", "GetUserCenter"), nullptr);
    writeLog(LogLevel::Info, "host/test", __LINE__, "MissingHost::test", "nothing happens\n");
    EXPECT_EQ(homeDirectory(), u"");
    createDirectories(u"/tmp/should-not-matter");
    EXPECT_FALSE(securitySeed().has_value());
    EXPECT_EQ(generateUuid(), "");
    std::string plain = "unchanged";
    EXPECT_EQ(decryptFile("/tmp/appaware.xml", plain), -1);
    // A failed decryption leaves the caller's text as it was.
    EXPECT_EQ(plain, "unchanged");
    EXPECT_EQ(makeFingerprint(u"abc"), u"");
    EXPECT_EQ(makeFingerprintLower("abc"), "");
}

TEST(MissingHost, CentresAreNeutral) {
    EXPECT_EQ(userCenter(), nullptr);
    EXPECT_EQ(currentUserName(), "");
    EXPECT_EQ(currentDeviceId(), "");
    EXPECT_FALSE(deviceBound());
    EXPECT_EQ(notificationCenter(), nullptr);
    EXPECT_EQ(readLoginInfo(), "");
    EXPECT_EQ(localAppCenter(), nullptr);
    EXPECT_EQ(localAppCenterEx(), nullptr);
    EXPECT_FALSE(openEventSession("tester"));
}

// The log export is looked up once and kept, but a base library unloaded
// since must not be called through the kept address, and one loaded again
// must be found again.
TEST(MissingHost, LogFollowsTheBaseLibraryOutAndBackIn) {
    using Count = int (*)();
    // Looks the counter up in the copy behind the given handle, so it may be called only while
    // that handle is open.
    const auto linesOf = [](void* base) { return reinterpret_cast<Count>(dlsym(base, "countedLines"))(); };
    void* base = dlopen(LXTEST_COUNTING_BASE, RTLD_NOW);
    ASSERT_NE(base, nullptr) << dlerror();
    writeLog(LogLevel::Info, "host/test", 1, "T::f", "loaded\n");
    writeLog(LogLevel::Info, "host/test", 2, "T::f", "loaded\n");
    EXPECT_EQ(linesOf(base), 2);
    ASSERT_EQ(dlclose(base), 0);
    // RTLD_NOLOAD gives a handle only for a library still resident. Null proves that the unload
    // really happened; otherwise the next writeLog would show nothing.
    ASSERT_EQ(dlopen(LXTEST_COUNTING_BASE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
    writeLog(LogLevel::Info, "host/test", 3, "T::f", "unloaded\n");  // must not call into the gone library

    base = dlopen(LXTEST_COUNTING_BASE, RTLD_NOW);
    ASSERT_NE(base, nullptr) << dlerror();
    writeLog(LogLevel::Info, "host/test", 4, "T::f", "loaded again\n");
    EXPECT_EQ(linesOf(base), 1);  // a fresh copy: its count started at 0
    dlclose(base);
}

}  // namespace
