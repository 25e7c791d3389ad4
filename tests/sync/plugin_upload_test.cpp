// The uploader as the plug-in runs it: a bind uploads at once, notification
// 30 uploads again, and after the unbind the uploader leaves the centre.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/centres.h"
#include "http_test_server.h"
#include "plugin/app_aware_plugin.h"
#include "suite_fixture.h"

namespace {

using namespace std::chrono_literals;

bool waitFor(const auto& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(PluginUpload, BindUploadsAtOnceNotificationAgainUnbindStops) {
    lxtest::loadSuiteModules();
    lxtest::SuiteHome home;
    lxtest::HttpTestServer server;
    home.setSetting("logined_user_info", nlohmann::json{{"token", "plugin-token"}}.dump());
    home.setSetting("server_base_address", server.baseUrl());
    home.setSetting("cloud_log_enabled", "true");

    NC::INotificationCenter* centre = lxappaware::host::notificationCenter();
    ASSERT_NE(centre, nullptr);
    const int32_t observersBefore = centre->observerCount();

    // The host never destroys its plug-in; neither does this test.
    lxappaware::AppAwarePlugin* plugin = lxappaware::AppAwarePlugin::create();
    ASSERT_NE(plugin, nullptr);
    plugin->onBind("tester");
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    EXPECT_EQ(server.requests()[0].header("VazoToken"), "plugin-token");
    EXPECT_NE(home.logText().find("sync software info force"), std::string::npos);

    centre->post(30, nullptr, 0);
    ASSERT_TRUE(server.waitForRequests(2, 10s));

    plugin->onUnbind();
    ASSERT_TRUE(waitFor([&] { return centre->observerCount() == observersBefore; }, 10s));
    centre->post(30, nullptr, 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(home.logText().find("plugin-token"), std::string::npos);
}

}  // namespace
