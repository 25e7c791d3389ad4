// The uploader end to end: history written through the storage, named by the
// real catalogue module, read back through the plug-in's own query export,
// sent through the base library's transport to a local server.
#include <chrono>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/centres.h"
#include "host/log.h"
#include "http_test_server.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "sync/sync_app_time.h"
#include "util/clock.h"
#include "util/thread_timer.h"

namespace {

using lxappaware::SyncAppTime;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kToken = "tok-Secret-7731";
constexpr const char* kSyncPath = "/api/software-center/v1/software/work-time/sync";
constexpr int64_t kHour = 3'600'000;

struct LogLine {
    std::string level;
    std::string function;
    std::string text;  // as formatted, without the final line feed
    bool operator==(const LogLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << line.level << " " << line.function << " [" << line.text << "]";
}

template <class... Items>
std::string text(const Items&... items) {
    std::string formatted = lxappaware::host::formatLogText(items...);
    formatted.pop_back();
    return formatted;
}

class SyncAppTimeTest : public lxtest::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        home->setSetting("logined_user_info", json{{"token", kToken}}.dump());
        home->setSetting("server_base_address", server.baseUrl());
        home->setSetting("cloud_log_enabled", "true");
        home->setSetting("http_connect_timeout_ms", "500");
        home->setSetting("http_timeout_ms", "500");
        db = lxappaware::AppAwareDB::create("tester");
    }
    void TearDown() override {
        // Whatever a test did, the token never reached the log.
        EXPECT_EQ(home->logText().find(kToken), std::string::npos);
        db.reset();
        StorageTest::TearDown();
    }

    void catalogue(const std::vector<std::string>& ids) {
        json list = json::array();
        for (const auto& id : ids) {
            list.push_back({{"id", id},
                            {"displayName", "Name of " + id},
                            {"displayIcon", ""},
                            {"publisher", "Pub"},
                            {"installLocation", ""},
                            {"dataFolders", json::array()},
                            {"executables", json::array()}});
        }
        home->writeCatalog(json{{"applications", list}}.dump());
    }
    void addUsage(const std::string& app, int units) {
        for (int i = 0; i < units; ++i) db->addUsageTime(app, lxappaware::nowMillis() - kHour);
    }
    void removeSetting(const std::string& key) {
        json settings = json::parse(home->readFile("Config/settings.json"));
        settings.erase(key);
        home->writeFile("Config/settings.json", settings.dump());
    }

    // The uploader's lines, oldest first.
    std::vector<LogLine> uploaderLines() const {
        std::vector<LogLine> lines;
        std::istringstream in(home->logText());
        std::string raw;
        while (std::getline(in, raw)) {
            std::istringstream fields(raw);
            std::string stamp, level, where, function;
            fields >> stamp >> level >> where >> function;
            if (where.rfind("monitor/syncapptime:", 0) != 0) continue;
            std::string rest;
            std::getline(fields, rest);
            lines.push_back({level, function, rest.empty() ? rest : rest.substr(1)});
        }
        return lines;
    }

    std::vector<LogLine> successLines(const std::string& body) const {
        return {{"INFO", "SyncAppTime::sync", text("sync software info prepare")},
                {"INFO", "SyncAppTime::sync", text("sync software info: ", body)}};
    }

    lxtest::HttpTestServer server;
    std::unique_ptr<lxappaware::AppAwareDB> db;
};

TEST_F(SyncAppTimeTest, SendsTheSixMostUsedOfTheTopSeven) {
    // Eight catalogued applications, one uncatalogued that would rank first.
    const std::vector<std::string> ids{"app-1", "app-2", "app-3", "app-4", "app-5", "app-6", "app-7", "zeta-\xc3\xbc"};
    catalogue(ids);
    for (size_t i = 0; i < ids.size(); ++i) addUsage(ids[i], static_cast<int>(i) + 1);
    addUsage("unknown-app", 20);

    SyncAppTime uploader("tester");
    uploader.sync();

    ASSERT_TRUE(server.waitForRequests(1, 5s));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, kSyncPath);
    // Members in byte order, no white space, non-ASCII written as UTF-8.
    const std::string body =
        "{\"deviceId\":\"device-test-1\",\"list\":["
        "{\"sid\":\"zeta-\xc3\xbc\",\"workTime\":8},{\"sid\":\"app-7\",\"workTime\":7},"
        "{\"sid\":\"app-6\",\"workTime\":6},{\"sid\":\"app-5\",\"workTime\":5},"
        "{\"sid\":\"app-4\",\"workTime\":4},{\"sid\":\"app-3\",\"workTime\":3}]}";
    EXPECT_EQ(sent.body, body);
    EXPECT_EQ(sent.header("VazoToken"), kToken);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    size_t token = sent.headers.size(), type = sent.headers.size();
    for (size_t i = 0; i < sent.headers.size(); ++i) {
        if (sent.headers[i].first == "VazoToken") token = i;
        if (sent.headers[i].first == "Content-Type") type = i;
    }
    EXPECT_LT(token, type);
    EXPECT_EQ(uploaderLines(), successLines(body));
}

TEST_F(SyncAppTimeTest, NoUsageStillSendsAnEmptyList) {
    catalogue({"app-1"});
    SyncAppTime uploader("tester");
    uploader.sync();

    const std::string body = "{\"deviceId\":\"device-test-1\",\"list\":[]}";
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    EXPECT_EQ(server.requests()[0].body, body);
    EXPECT_EQ(uploaderLines(), successLines(body));
}

TEST_F(SyncAppTimeTest, OnlyStatus200Succeeds) {
    const std::string body = "{\"deviceId\":\"device-test-1\",\"list\":[]}";
    for (int status : {204, 201, 404, 500}) {
        SCOPED_TRACE(status);
        home->clearLog();
        server.setStatus(status);
        SyncAppTime("tester").sync();
        EXPECT_EQ(uploaderLines(),
                  (std::vector<LogLine>{{"INFO", "SyncAppTime::sync", text("sync software info prepare")},
                                        {"ERROR", "SyncAppTime::sync",
                                         text("sync software fail, http response code:", 0, ", httpcode:", status)},
                                        {"INFO", "SyncAppTime::sync", text("sync software info: ", body)}}));
    }
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST_F(SyncAppTimeTest, TransportFailuresAreLoggedWithTheirCodes) {
    struct Case {
        const char* name;
        int port;
        bool silent;
        int resultCode;  // libcurl: refused connection, operation timed out
    };
    const std::string body = "{\"deviceId\":\"device-test-1\",\"list\":[]}";
    for (const Case& c : {Case{"closed port", lxtest::HttpTestServer::closedPort(), false, 7},
                          Case{"silent server", server.port(), true, 28}}) {
        SCOPED_TRACE(c.name);
        home->clearLog();
        server.setSilent(c.silent);
        home->setSetting("server_base_address", "http://127.0.0.1:" + std::to_string(c.port));
        SyncAppTime("tester").sync();
        const auto lines = uploaderLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], (LogLine{"ERROR", "SyncAppTime::sync",
                                     text("sync software fail, http response code:", c.resultCode, ", httpcode:", 0)}));
        EXPECT_EQ(lines[2], (LogLine{"INFO", "SyncAppTime::sync", text("sync software info: ", body)}));
    }
}

TEST_F(SyncAppTimeTest, NoServerAddressSendsNothingAndFailsWithMinusOne) {
    removeSetting("server_base_address");
    SyncAppTime("tester").sync();
    EXPECT_TRUE(server.requests().empty());
    const std::string body = "{\"deviceId\":\"device-test-1\",\"list\":[]}";
    EXPECT_EQ(uploaderLines(),
              (std::vector<LogLine>{{"INFO", "SyncAppTime::sync", text("sync software info prepare")},
                                    {"ERROR", "SyncAppTime::sync",
                                     text("sync software fail, http response code:", -1, ", httpcode:", -1)},
                                    {"INFO", "SyncAppTime::sync", text("sync software info: ", body)}}));
}

TEST_F(SyncAppTimeTest, PlainHttpGoesOnlyToThisMachine) {
    enum class Outcome { Refused, Sent, Tried };
    struct Case {
        std::string address;
        Outcome outcome;
    };
    const std::string port = std::to_string(server.port());
    const std::string closed = std::to_string(lxtest::HttpTestServer::closedPort());
    const std::vector<Case> cases{
        {"http://example.com", Outcome::Refused},
        {"http://example.com:" + port, Outcome::Refused},
        {"http://127.evil.com:" + port, Outcome::Refused},
        {"http://127.0.0.1.evil.com:" + port, Outcome::Refused},
        {"http://127.0.0.1@example.com:" + port, Outcome::Refused},
        {"http://10.0.0.1:" + port, Outcome::Refused},
        {"127.0.0.1:" + port, Outcome::Refused},  // no scheme: curl would guess http
        {"http://127.0.0.1:" + port, Outcome::Sent},
        {"HTTP://127.0.0.1:" + port, Outcome::Sent},
        {"http://localhost:" + port, Outcome::Sent},
        // Nothing listens there; what matters is that the transport tried.
        {"http://[::1]:" + closed, Outcome::Tried},
        {"https://127.0.0.1:" + closed, Outcome::Tried},
    };
    const std::string body = "{\"deviceId\":\"device-test-1\",\"list\":[]}";
    size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        home->clearLog();
        home->setSetting("server_base_address", c.address);
        SyncAppTime("tester").sync();
        const auto lines = uploaderLines();
        switch (c.outcome) {
            case Outcome::Refused:
                EXPECT_EQ(lines,
                          (std::vector<LogLine>{{"INFO", "SyncAppTime::sync", text("sync software info prepare")},
                                                {"ERROR", "SyncAppTime::sync",
                                                 text("sync software fail, server address refused:",
                                                      "not https and not this machine")}}));
                break;
            case Outcome::Sent:
                ++requests;
                ASSERT_TRUE(server.waitForRequests(requests, 5s));
                EXPECT_EQ(server.requests().back().header("VazoToken"), kToken);
                EXPECT_EQ(lines, successLines(body));
                break;
            case Outcome::Tried:
                ASSERT_EQ(lines.size(), 3u);
                EXPECT_EQ(lines[1].level, "ERROR");
                EXPECT_EQ(lines[1].text.rfind("sync software fail, http response code: ", 0), 0u) << lines[1];
                EXPECT_EQ(lines[1].text.find("-1"), std::string::npos) << lines[1];
                break;
        }
        EXPECT_EQ(server.requests().size(), requests);
    }
}

TEST_F(SyncAppTimeTest, WithoutAStringTokenNothingIsSentOrLogged) {
    const std::vector<std::string> stored{"",
                                          "not json",
                                          "{\"token\":",
                                          "[\"tok\"]",
                                          "\"tok\"",
                                          "{\"token\":42}",
                                          "{\"token\":null}",
                                          "{\"token\":[\"t\"]}",
                                          "{\"token\":\"\"}",
                                          "{\"user\":\"x\"}"};
    for (const auto& value : stored) {
        SCOPED_TRACE(value);
        home->clearLog();
        home->setSetting("logined_user_info", value);
        EXPECT_EQ(SyncAppTime::loginToken(), "");
        SyncAppTime("tester").sync();
        EXPECT_TRUE(uploaderLines().empty());
    }
    home->clearLog();
    removeSetting("logined_user_info");
    SyncAppTime("tester").sync();
    EXPECT_TRUE(uploaderLines().empty());
    EXPECT_TRUE(server.requests().empty());

    home->setSetting("logined_user_info", json{{"token", kToken}, {"user", "x"}}.dump());
    EXPECT_EQ(SyncAppTime::loginToken(), kToken);
}

TEST_F(SyncAppTimeTest, CloudLogSwitchedOffSendsNothing) {
    for (const char* value : std::initializer_list<const char*>{"false", "TRUE", "", nullptr}) {
        SCOPED_TRACE(value ? value : "(missing)");
        home->clearLog();
        if (value)
            home->setSetting("cloud_log_enabled", value);
        else
            removeSetting("cloud_log_enabled");
        SyncAppTime("tester").sync();
        EXPECT_EQ(uploaderLines(),
                  (std::vector<LogLine>{{"INFO", "SyncAppTime::sync", text("sync software logstatus closed")}}));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SyncAppTimeTest, OnlyNotification30UploadsAndOnlyWhileRegistered) {
    NC::INotificationCenter* centre = lxappaware::host::notificationCenter();
    ASSERT_NE(centre, nullptr);
    auto uploader = SyncAppTime::createRegistered("tester");
    centre->post(29, nullptr, 0);
    centre->post(31, nullptr, 0);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(uploaderLines().empty());

    centre->post(SyncAppTime::kUploadNotification, nullptr, 0);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto lines = uploaderLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (LogLine{"INFO", "SyncAppTime::onNotify", text("sync software info")}));
    EXPECT_EQ(lines.size(), 3u);

    uploader.reset();  // leaves the centre
    centre->post(SyncAppTime::kUploadNotification, nullptr, 0);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SyncAppTimeTest, TimerUploadsAtOnceThenWaitsAnHour) {
    auto uploader = SyncAppTime::createRegistered("tester");
    std::weak_ptr<SyncAppTime> watch = uploader;
    auto timer = std::make_shared<lxappaware::ThreadTimer>(3600000, std::move(uploader));
    timer->start();
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    timer->stop();
    timer.reset();
    for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(watch.expired());  // the thread ended and destroyed the uploader

    EXPECT_EQ(server.requests().size(), 1u);
    const auto lines = uploaderLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (LogLine{"INFO", "SyncAppTime::onTimerEventForce", text("sync software info force")}));
    EXPECT_NE(home->logText().find(text("threadTimer, timeout:", 3600000u)), std::string::npos);

    // The periodic slot uploads without the force line.
    home->clearLog();
    SyncAppTime("tester").onTimerEvent();
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(uploaderLines(), successLines("{\"deviceId\":\"device-test-1\",\"list\":[]}"));
}

TEST_F(SyncAppTimeTest, StorageErrorIsLoggedAndNeverEscapes) {
    catalogue({"app-1"});
    addUsage("app-1", 1);
    {
        // The schema can no longer be brought in line: every open fails.
        lxtest::RawDatabase raw(databasePath(), keyFor());
        raw.exec("DROP TABLE app_usage_time");
        raw.exec("CREATE VIEW app_usage_time AS SELECT 1 AS x");
    }
    SyncAppTime uploader("tester");
    EXPECT_NO_THROW(uploader.sync());
    auto lines = uploaderLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, text("sync software info prepare"));
    EXPECT_EQ(lines[1].level, "ERROR");
    EXPECT_EQ(lines[1].function, "SyncAppTime::sync");
    EXPECT_EQ(lines[1].text.rfind("sync software fail, error: ", 0), 0u) << lines[1].text;

    // Neither the timer thread nor the notifying thread sees it.
    home->clearLog();
    auto registered = SyncAppTime::createRegistered("tester");
    lxappaware::host::notificationCenter()->post(SyncAppTime::kUploadNotification, nullptr, 0);
    std::weak_ptr<SyncAppTime> watch = registered;
    auto timer = std::make_shared<lxappaware::ThreadTimer>(3600000, std::move(registered));
    timer->start();
    timer->stop();
    timer.reset();
    for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(watch.expired());
    int failures = 0;
    for (const auto& line : uploaderLines()) failures += line.level == "ERROR";
    EXPECT_EQ(failures, 2);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
