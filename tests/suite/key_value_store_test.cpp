// The settings store (lxconfig GetKV) over Config/settings.json.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <lxsuite/notification.h>

#include "lxbase_exports.h"
#include "suite_fixture.h"

namespace {

lxsuite::IKeyValueStore* store() {
    static lxsuite::IKeyValueStore* kv =
        lxtest::exportOf<lxsuite::GetKVFn>(lxtest::buildModule("liblxconfig.so"), "GetKV")();
    return kv;
}

// The caller's two-step read: size first, then a buffer of that size.
std::string readTwoStep(const char* key) {
    uint32_t size = 0;
    if (!store()->get(key, nullptr, &size) || size == 0) return "<none>";
    std::vector<char> buffer(size, 'x');
    if (!store()->get(key, buffer.data(), &size)) return "<failed>";
    return buffer.data();
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(lxtest::loadSuiteModules());
        ASSERT_NE(store(), nullptr);
    }
    lxtest::SuiteHome home;
};

TEST_F(KeyValueStoreTest, SizeQueryCountsTheNul) {
    home.setSetting("logined_user_info", R"({"token":"t-123"})");
    home.setSetting("empty", "");
    uint32_t size = 0;
    ASSERT_TRUE(store()->get("logined_user_info", nullptr, &size));
    EXPECT_EQ(size, std::strlen(R"({"token":"t-123"})") + 1);
    EXPECT_EQ(readTwoStep("logined_user_info"), R"({"token":"t-123"})");

    ASSERT_TRUE(store()->get("empty", nullptr, &size));
    EXPECT_EQ(size, 1u);
    char one = 'x';
    EXPECT_TRUE(store()->get("empty", &one, &size));
    EXPECT_EQ(one, '\0');
}

TEST_F(KeyValueStoreTest, ShortBufferFailsButStaysTerminated) {
    home.setSetting("k", "abcdef");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    uint32_t size = sizeof buffer;
    EXPECT_FALSE(store()->get("k", buffer, &size));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(size, 7u);  // what it would take

    size = 0;
    EXPECT_FALSE(store()->get("k", buffer, &size));
}

TEST_F(KeyValueStoreTest, MissingKeysAndBadArgumentsFail) {
    uint32_t size = 99;
    EXPECT_FALSE(store()->get("absent", nullptr, &size));
    EXPECT_FALSE(store()->get(nullptr, nullptr, &size));
    EXPECT_FALSE(store()->get("absent", nullptr, nullptr));
    EXPECT_FALSE(store()->set(nullptr, "v"));
    EXPECT_FALSE(store()->set("k", nullptr));
    EXPECT_FALSE(store()->set("", "v"));
    home.writeFile("Config/settings.json", "{broken");
    EXPECT_EQ(readTwoStep("k"), "<none>");
}

TEST_F(KeyValueStoreTest, SetAndRemoveReachTheFileOfTheCurrentHome) {
    ASSERT_TRUE(store()->set("colour", "blue"));
    EXPECT_EQ(nlohmann::json::parse(home.readFile("Config/settings.json"))["colour"], "blue");
    EXPECT_EQ(readTwoStep("colour"), "blue");
    {
        lxtest::SuiteHome other;
        EXPECT_EQ(readTwoStep("colour"), "<none>");
    }
    ASSERT_TRUE(store()->remove("colour"));
    EXPECT_EQ(readTwoStep("colour"), "<none>");
}

}  // namespace
