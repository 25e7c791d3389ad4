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

// The centre keeps what it hands out: a caller takes its own reference.
template <class T>
struct Held {
    explicit Held(T* object) : object(object) {
        if (object) object->addRef();
    }
    ~Held() {
        if (object) object->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* object;
};

std::string userName(uc::IUserCenter* centre) {
    const Held<uc::IUser> user(centre->currentUser());
    if (!user.object) return "<none>";
    return user.object->userName();
}

std::string boundDevice(uc::IUserCenter* centre) {
    const Held<uc::IDevice> device(centre->currentDevice());
    if (!device.object) return "<none>";
    return std::string(device.object->boundUser()) + "@" + device.object->deviceId();
}

// The count after the caller's own reference is gone: the centre's only.
template <class T>
int32_t countLeftByCaller(T* object) {
    object->addRef();
    return object->release();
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
    EXPECT_EQ(userName(centre), "tester");  // still signed in, no longer bound
    EXPECT_EQ(boundDevice(centre), "<none>");

    for (const char* bad : {"", "{not json", "[1,2]", "{\"bound\": \"yes\", \"boundUser\": 7}"}) {
        home.writeFile("Config/account.json", bad);
        EXPECT_EQ(userName(centre), "<none>") << bad;
        EXPECT_EQ(boundDevice(centre), "<none>") << bad;
    }
}

TEST_F(UserCenterTest, HandsOutObjectsItKeepsItself) {
    uc::IUser* user = centre->currentUser();
    uc::IDevice* device = centre->currentDevice();
    ASSERT_NE(user, nullptr);
    ASSERT_NE(device, nullptr);
    // The same state gives the same object, not a new one per call.
    EXPECT_EQ(centre->currentUser(), user);
    EXPECT_EQ(centre->currentDevice(), device);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(countLeftByCaller(user), 1);
        EXPECT_EQ(countLeftByCaller(device), 1);
    }
    // Still alive after every caller let go.
    EXPECT_STREQ(user->userName(), "tester");
    EXPECT_STREQ(device->deviceId(), "device-test-1");
}

TEST_F(UserCenterTest, AHeldObjectOutlivesAChangeOfState) {
    ASSERT_TRUE(centre->bindDevice("alice"));
    Held<uc::IUser> alice(centre->currentUser());
    Held<uc::IDevice> aliceBinding(centre->currentDevice());
    ASSERT_NE(alice.object, nullptr);
    ASSERT_NE(aliceBinding.object, nullptr);

    ASSERT_TRUE(centre->bindDevice("bob"));
    EXPECT_EQ(userName(centre), "bob");
    EXPECT_NE(centre->currentUser(), alice.object);
    EXPECT_STREQ(alice.object->userName(), "alice");
    EXPECT_STREQ(aliceBinding.object->boundUser(), "alice");

    ASSERT_TRUE(centre->unbindDevice());
    EXPECT_EQ(centre->currentDevice(), nullptr);
    EXPECT_STREQ(aliceBinding.object->deviceId(), "device-test-1");
    // A pointer handed out just before the change stays valid for a while:
    // the centre keeps its reference on the previous objects for now.
    EXPECT_EQ(countLeftByCaller(alice.object), 2);
    EXPECT_EQ(countLeftByCaller(aliceBinding.object), 2);
    observer.take();
}

TEST_F(UserCenterTest, StoredNamesThatBindRefusesAreNoUser) {
    // With no stored user the centre names the user running the process.
    home.writeFile("Config/account.json", "{}");
    const std::string osUser = userName(centre);
    struct Case {
        const char* name;
        std::string stored;  // JSON string literal, quotes included
    };
    const std::vector<Case> cases{
        {"embedded NUL", "\"a\\u0000b\""},
        {"parent folder", "\"../evil\""},
        {"slash", "\"a/b\""},
        {"hidden", "\".hidden\""},
        {"option", "\"-x\""},
        {"blank", "\"two words\""},
        {"line feed", "\"line\\nend\""},
        {"not ASCII", "\"\xc3\xa9t\xc3\xa9\""},
        // append, not literal + string: GCC 12 falsely warns (-Wrestrict) on that
        {"too long", std::string("\"").append(65, 'a').append("\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bad bound user: not bound; the signed-in user still counts.
        home.writeFile("Config/account.json",
                       "{\"user\":\"tester\",\"deviceId\":\"d-1\",\"bound\":true,"
                       "\"boundUser\":" +
                           c.stored + "}");
        EXPECT_EQ(boundDevice(centre), "<none>");
        EXPECT_EQ(userName(centre), "tester");
        // A bad signed-in user too: as if none were stored.
        home.writeFile("Config/account.json", "{\"user\":" + c.stored +
                                                  ",\"deviceId\":\"d-1\",\"bound\":true,"
                                                  "\"boundUser\":" +
                                                  c.stored + "}");
        EXPECT_EQ(boundDevice(centre), "<none>");
        EXPECT_EQ(userName(centre), osUser);
    }
    // The longest name bind takes is still read back.
    const std::string longest(64, 'a');
    home.writeFile("Config/account.json",
                   "{\"user\":\"tester\",\"deviceId\":\"d-1\",\"bound\":true,"
                   "\"boundUser\":\"" +
                       longest + "\"}");
    EXPECT_EQ(boundDevice(centre), longest + "@d-1");
    EXPECT_EQ(userName(centre), longest);
    EXPECT_TRUE(observer.take().empty());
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
    EXPECT_EQ(account["deviceId"], "device-test-1");  // binding keeps the device identity

    ASSERT_TRUE(centre->unbindDevice());
    EXPECT_EQ(observer.take(), std::vector<std::string>{"unbind <none>"});
    EXPECT_EQ(boundDevice(centre), "<none>");
    EXPECT_EQ(nlohmann::json::parse(home.readFile("Config/account.json"))["bound"], false);
}

TEST_F(UserCenterTest, RefusesNamesThatCannotBeAFolderName) {
    const std::string before = home.readFile("Config/account.json");
    for (const char* bad :
         {"", "../evil", "a/b", ".hidden", "-x", "two words", "tab\tname", "line\nend", "\xc3\xa9t\xc3\xa9"}) {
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

    ASSERT_TRUE(centre->bindDevice("carol"));  // must not deadlock
    EXPECT_EQ(remover.calls.load(), 1);
    EXPECT_TRUE(observer.take().empty());

    ASSERT_TRUE(centre->bindDevice("dave"));
    EXPECT_EQ(remover.calls.load(), 1);
}

}  // namespace
