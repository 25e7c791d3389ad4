// The user centre (lxaccount) over a temporary suite home.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <lxsuite/usercenter.h>

#include "lxbase_exports.h"
#include "suite_fixture.h"

namespace {

uc::IUserCenter* userCenter() {
    static uc::IUserCenter* centre =
        lxtest::exportOf<uc::GetUserCenterFn>(lxtest::buildModule("liblxaccount.so"), "GetUserCenter")();
    return centre;
}

std::string userName(uc::IUserCenter* centre) {
    uc::IUser* user = centre->currentUser();
    if (!user) return "<none>";
    std::string name = user->userName();
    user->release();
    return name;
}

std::string boundDevice(uc::IUserCenter* centre) {
    uc::IDevice* device = centre->currentDevice();
    if (!device) return "<none>";
    std::string text = std::string(device->boundUser()) + "@" + device->deviceId();
    device->release();
    return text;
}

// Records what it hears and, at that moment, what the centre reports.
struct RecordingObserver final : uc::UserStateObserverBase {
    std::mutex mutex;
    std::vector<std::string> heard;
    void onDeviceBind(void* arg) override {
        std::lock_guard lock(mutex);
        heard.push_back(std::string(arg ? "bind(arg)" : "bind") + " " + userName(userCenter()));
    }
    void onDeviceUnBind() override {
        std::lock_guard lock(mutex);
        heard.push_back("unbind " + boundDevice(userCenter()));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        return std::exchange(heard, {});
    }
};

class UserCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(lxtest::loadSuiteModules());
        centre = userCenter();
        ASSERT_NE(centre, nullptr);
        centre->observers()->addObserver(&observer);
    }
    void TearDown() override {
        if (centre) centre->observers()->removeObserver(&observer);
    }
    lxtest::SuiteHome home{"tester"};
    uc::IUserCenter* centre = nullptr;
    RecordingObserver observer;
};

TEST_F(UserCenterTest, ReportsTheStateOfTheAccountFile) {
    EXPECT_EQ(userName(centre), "tester");
    EXPECT_EQ(boundDevice(centre), "tester@device-test-1");

    home.unbindInFile();
    EXPECT_EQ(userName(centre), "tester");   // still signed in, no longer bound
    EXPECT_EQ(boundDevice(centre), "<none>");

    for (const char* bad : {"", "{not json", "[1,2]", "{\"bound\": \"yes\", \"boundUser\": 7}"}) {
        home.writeFile("Config/account.json", bad);
        EXPECT_EQ(userName(centre), "<none>") << bad;
        EXPECT_EQ(boundDevice(centre), "<none>") << bad;
    }
}

TEST_F(UserCenterTest, FollowsTheHomeOfTheMoment) {
    lxtest::SuiteHome other("someone");
    EXPECT_EQ(boundDevice(centre), "someone@device-test-1");
}

TEST_F(UserCenterTest, BindAndUnbindWriteTheFileBeforeObserversHear) {
    ASSERT_TRUE(centre->bindDevice("alice"));
    // The observer saw the new binding already in place, and got a null argument.
    EXPECT_EQ(observer.take(), std::vector<std::string>{"bind alice"});
    const auto account = nlohmann::json::parse(home.readFile("Config/account.json"));
    EXPECT_EQ(account["boundUser"], "alice");
    EXPECT_EQ(account["bound"], true);
    EXPECT_EQ(account["deviceId"], "device-test-1");   // binding keeps the device identity

    ASSERT_TRUE(centre->unbindDevice());
    EXPECT_EQ(observer.take(), std::vector<std::string>{"unbind <none>"});
    EXPECT_EQ(boundDevice(centre), "<none>");
    EXPECT_EQ(nlohmann::json::parse(home.readFile("Config/account.json"))["bound"], false);
}

TEST_F(UserCenterTest, RefusesNamesThatCannotBeAFolderName) {
    const std::string before = home.readFile("Config/account.json");
    for (const char* bad : {"", "../evil", "a/b", ".hidden", "-x", "two words", "tab\tname",
                            "line\nend", "\xc3\xa9t\xc3\xa9"}) {
        EXPECT_FALSE(centre->bindDevice(bad)) << bad;
    }
    EXPECT_FALSE(centre->bindDevice(nullptr));
    EXPECT_FALSE(centre->bindDevice(std::string(65, 'a').c_str()));
    EXPECT_EQ(home.readFile("Config/account.json"), before);
    EXPECT_TRUE(observer.take().empty());
    EXPECT_TRUE(centre->bindDevice("first.last@example-1_x"));
}

TEST_F(UserCenterTest, BindWithoutAnAccountFileCreatesOne) {
    std::remove(home.file("Config/account.json").c_str());
    ASSERT_TRUE(centre->bindDevice("bob"));
    const auto account = nlohmann::json::parse(home.readFile("Config/account.json"));
    EXPECT_EQ(account["boundUser"], "bob");
    EXPECT_EQ(account["deviceId"].get<std::string>().size(), 36u);
}

// Unregisters itself (and, optionally, another observer) from inside its callback.
struct SelfRemovingObserver final : uc::UserStateObserverBase {
    uc::IUserStateObserver* alsoRemove = nullptr;
    std::atomic<int> calls{0};
    void onDeviceBind(void*) override {
        ++calls;
        userCenter()->observers()->removeObserver(this);
        if (alsoRemove) userCenter()->observers()->removeObserver(alsoRemove);
    }
};

TEST_F(UserCenterTest, ObserverRemovedDuringADeliveryIsNotCalled) {
    // The remover comes first and takes `observer` out of the delivery under way.
    centre->observers()->removeObserver(&observer);
    SelfRemovingObserver remover;
    remover.alsoRemove = &observer;
    centre->observers()->addObserver(&remover);
    centre->observers()->addObserver(&observer);

    ASSERT_TRUE(centre->bindDevice("carol"));   // must not deadlock
    EXPECT_EQ(remover.calls.load(), 1);
    EXPECT_TRUE(observer.take().empty());

    ASSERT_TRUE(centre->bindDevice("dave"));
    EXPECT_EQ(remover.calls.load(), 1);
}

}  // namespace
