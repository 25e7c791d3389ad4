/*
 * Runs the host layer against real suite modules and a temporary suite home. The fixture creates
 * the home as a member and then loads the modules in SetUp, so each case starts with its own
 * files. Cases change the home's files, settings or binding and check what the host functions then
 * return. Failures are expected as values, such as null, nullopt, -1 or an empty text, except for
 * a failed integrity check, which ends the process.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "host/base_library.h"
#include "host/centres.h"
#include "host/fingerprint.h"
#include "host/host_object_set.h"
#include "host/log.h"
#include "platform/module.h"
#include "platform/text.h"
#include "suite_fixture.h"

using namespace lxappaware;
using namespace lxappaware::host;

namespace {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { lxtest::loadSuiteModules(); }
    lxtest::SuiteHome home_;
};

TEST_F(HostTest, WriteLogPassesTheTextByteExact) {
    home_.clearLog();
    // The line number is passed by hand rather than with __LINE__, so the search for host/test:42
    // survives edits to this file.
    writeLog(LogLevel::Info, "host/test", 42, "HostTest::log", formatLogText("AppAware::start: ", "[device binded]"));
    writeLog(LogLevel::Error, "host/test", 43, "HostTest::log", formatLogText("failed[", -7, "]"));
    const std::string log = home_.logText();
    EXPECT_NE(log.find("host/test:42"), std::string::npos) << log;
    EXPECT_NE(log.find("HostTest::log AppAware::start:  [device binded] \n"), std::string::npos) << log;
    EXPECT_NE(log.find("failed[ -7 ] \n"), std::string::npos) << log;
}

TEST_F(HostTest, ModulesAreFoundLoadedOrThroughTheBaseLibrary) {
    EXPECT_EQ(loadHostModule("lxaccount.dll"), platform::findLoadedModule("lxaccount.dll"));
    EXPECT_NE(loadBaseLibrary(), nullptr);
    EXPECT_NE(baseExport("writeLog"), nullptr);
    EXPECT_EQ(baseExport("noSuchExport"), nullptr);
    // Not loaded by the fixture: the base library loads it from its folder.
    EXPECT_EQ(platform::findLoadedModule("lxappaware.dll"), nullptr);
    EXPECT_NE(loadHostModule("lxappaware.dll"), nullptr);
    EXPECT_NE(platform::findLoadedModule("lxappaware.dll"), nullptr);
    EXPECT_EQ(loadHostModule("no-such-module.dll"), nullptr);
}

TEST_F(HostTest, FailedIntegrityCheckEndsTheProcess) {
    // A symbolic link in the module folder does not pass the base library's check.
    const std::string link = lxtest::buildModuleDir() + "/liblxaw-verify-" + std::to_string(getpid()) + ".so";
    std::filesystem::create_symlink(lxtest::buildModuleDir() + "/liblxeventlog.so", link);
    const std::string name = "lxaw-verify-" + std::to_string(getpid()) + ".dll";
    // The load runs in a child process, so the exit with code 1 does not end the test run. The
    // message is matched as a regular expression against the child's stderr.
    EXPECT_EXIT(loadHostModule(name), ::testing::ExitedWithCode(1), name + " failed its integrity check");
    std::filesystem::remove(link);
}

TEST_F(HostTest, HomeSeedUuidAndDirectories) {
    EXPECT_EQ(homeDirectory(), platform::utf8ToUtf16(home_.path()));
    // Two levels are asked for at once, so missing parents must be created as well.
    createDirectories(platform::utf8ToUtf16(home_.file("Documents/a/b")));
    EXPECT_TRUE(std::filesystem::is_directory(home_.file("Documents/a/b")));

    const auto seed = securitySeed();
    ASSERT_TRUE(seed.has_value());
    EXPECT_EQ(*seed, home_.readFile("Config/seed"));

    const std::string first = generateUuid();
    // The usual text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(first, generateUuid());
}

TEST_F(HostTest, MissingSeedGivesNullopt) {
    std::filesystem::remove(home_.file("Config/seed"));
    EXPECT_FALSE(securitySeed().has_value());
}

TEST_F(HostTest, DecryptFileRoundTripAndFailures) {
    const std::string xml = "<ApplicationAware><SystemPerf/></ApplicationAware>";
    home_.writeEncryptedConfig(xml);
    std::string plain;
    EXPECT_EQ(decryptFile(home_.file("Config/appaware.xml"), plain), 0);
    EXPECT_EQ(plain, xml);

    std::string sealed = home_.readFile("Config/appaware.xml");
    // Flipping one bit in the middle is enough for the sealed file to be refused.
    sealed[sealed.size() / 2] ^= 0x01;
    home_.writeFile("Config/appaware.xml", sealed);
    EXPECT_EQ(decryptFile(home_.file("Config/appaware.xml"), plain), -1);

    home_.writeFile("Config/plain.xml", xml);
    // An unsealed file is refused as well; its text is not handed back as if it had been
    // decrypted.
    EXPECT_EQ(decryptFile(home_.file("Config/plain.xml"), plain), -1);
    EXPECT_EQ(decryptFile(home_.file("Config/missing.xml"), plain), -1);
}

TEST_F(HostTest, FingerprintsAreSha256OfTheBytes) {
    // SHA-256 of the UTF-16LE bytes of "abc", and of the bytes "abc".
    EXPECT_EQ(makeFingerprint(u"abc"), u"13e228567e8249fce53337f25d7970de3bd68ab2653424c7b8f9fd05e33caedf");
    EXPECT_EQ(makeFingerprintLower("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The last two escapes are a surrogate pair for one character, so the text is 4 UTF-16 units
    // and 8 bytes are hashed. This covers code units above one byte, which "abc" does not.
    EXPECT_EQ(makeFingerprint(u"\u00E9\u20AC\xD83D\xDE00"),
              u"9e6bd907df529f12d91a1ba9eede77a639ddbbdbac64de51194ce4adb437fe19");
    // The object set is refilled and reused across calls.
    EXPECT_EQ(makeFingerprint(u"abc"), makeFingerprint(u"abc"));
    EXPECT_NE(HostObjectSet::instance().loadModule("module.base"), nullptr);
}

TEST_F(HostTest, UserAndDeviceFromTheUserCentre) {
    EXPECT_NE(userCenter(), nullptr);
    EXPECT_EQ(currentUserName(), "tester");
    EXPECT_EQ(currentDeviceId(), "device-test-1");
    EXPECT_TRUE(deviceBound());
    // The binding is removed in the home's file while the modules stay loaded, and the next calls
    // must already see it gone.
    home_.unbindInFile();
    EXPECT_FALSE(deviceBound());
    EXPECT_EQ(currentDeviceId(), "");
}

TEST_F(HostTest, LoginInfoFromTheSettingsStore) {
    EXPECT_EQ(readLoginInfo(), "");
    const std::string info = R"({"token":"abc.def","user":"tester"})";
    home_.setSetting("logined_user_info", info);
    EXPECT_EQ(readLoginInfo(), info);
    // A setting stored as empty reads the same as the missing one at the start.
    home_.setSetting("logined_user_info", "");
    EXPECT_EQ(readLoginInfo(), "");
}

TEST_F(HostTest, CataloguesNotificationsAndEventSession) {
    EXPECT_NE(notificationCenter(), nullptr);
    EXPECT_NE(localAppCenter(), nullptr);
    EXPECT_NE(localAppCenterEx(), nullptr);
    auto session = openEventSession("tester");
    ASSERT_TRUE(session);
    EXPECT_STREQ(session->user(), "tester");
    // The session comes without a reference: the handle must hold one of
    // its own, or its release would never bring the count back to 0.
    session->addRef();
    session->addRef();
    // The handle's own reference and the two added here make 3, so one release leaves 2. Without
    // the handle's reference, 1 would be left.
    const int32_t left = session->release();
    EXPECT_EQ(left, 2);
    // Gives back the second added reference, leaving the handle's. It is skipped when the count is
    // wrong, since at 1 this release would take the session to 0 while the handle still points to
    // it.
    if (left == 2) session->release();
}

}  // namespace
