#include <gtest/gtest.h>

#include "host/base_library.h"
#include "host/centres.h"
#include "host/fingerprint.h"
#include "host/log.h"

using namespace lxappaware::host;

namespace {

TEST(FormatLogText, EveryItemThenBlankThenLineFeed) {
    EXPECT_EQ(formatLogText("AppAware::start: ", "[device binded]"), "AppAware::start:  [device binded] \n");
    EXPECT_EQ(formatLogText("threadTimer, timeout:", uint32_t{3600000}), "threadTimer, timeout: 3600000 \n");
    EXPECT_EQ(formatLogText("onDeviceBind, user[", std::string("ann"), "]"), "onDeviceBind, user[ ann ] \n");
    EXPECT_EQ(formatLogText("n", int64_t{-5}, uint32_t{4294967295u}, int32_t{-2147483647 - 1}),
              "n -5 4294967295 -2147483648 \n");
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

}  // namespace
