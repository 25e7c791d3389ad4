// HTTP transport of the base library against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include "http_test_server.h"
#include "lxbase_exports.h"

namespace {

using lxtest::BaseExports;
using namespace std::chrono_literals;

lxsuite::IHttpRequest* makeRequest(std::initializer_list<std::pair<const char*, const char*>> headers,
                                   const std::string& body) {
    const BaseExports& base = BaseExports::get();
    lxsuite::IHttpHeaders* set = base.newRequestHeader();
    for (const auto& [name, value] : headers) {
        set->add(name, value);
    }
    return base.newRequest(set, body.data(), static_cast<int64_t>(body.size()));
}

class LxbaseHttp : public ::testing::Test {
protected:
    lxtest::SuiteHome home;
    lxtest::HttpTestServer server;
};

TEST_F(LxbaseHttp, PostSendsHeadersAndBodyInOrder) {
    server.setResponseBody("{\"ok\":true}");
    const std::string body = "{\"deviceId\":\"device-test-1\",\"list\":[]}";
    lxsuite::IHttpRequest* request =
        makeRequest({{"VazoToken", "token-123"}, {"Content-Type", "application/json"}}, body);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->headers()->count(), 2);
    EXPECT_STREQ(request->headers()->name(0), "VazoToken");
    EXPECT_EQ(request->bodyLength(), static_cast<int64_t>(body.size()));

    std::string url = server.baseUrl() + "/api/software-center/v1/software/work-time/sync";
    lxsuite::IHttpResponse* response = BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), request);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->resultCode(), 0);
    EXPECT_EQ(response->httpStatus(), 200);
    EXPECT_EQ(std::string(response->body(), static_cast<size_t>(response->bodyLength())), "{\"ok\":true}");
    EXPECT_EQ(std::string(response->url()), url);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& seen = requests[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/api/software-center/v1/software/work-time/sync");
    EXPECT_EQ(seen.header("VazoToken"), "token-123");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, body);
    EXPECT_FALSE(seen.hasHeader("Expect"));
}

TEST_F(LxbaseHttp, StatusIsPassedThroughAndGetSendsNoBody) {
    server.setStatus(204);
    lxsuite::IHttpRequest* request = makeRequest({{"X-Probe", "1"}}, "ignored");
    std::string url = server.baseUrl() + "/probe?x=1";
    lxsuite::IHttpResponse* response = BaseExports::get().doHttp(lxsuite::kHttpGet, url.c_str(), request);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->resultCode(), 0);
    EXPECT_EQ(response->httpStatus(), 204);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/probe?x=1");
    EXPECT_EQ(requests[0].header("X-Probe"), "1");
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(LxbaseHttp, LargeBinaryBodyArrivesIntact) {
    std::string body(300000, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>(i * 7);
    }
    lxsuite::IHttpRequest* request = makeRequest({}, body);
    std::string url = server.baseUrl() + "/big";
    lxsuite::IHttpResponse* response = BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), request);
    ASSERT_EQ(response->resultCode(), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, body);
}

TEST_F(LxbaseHttp, HeadersThatWouldBreakTheBlockAreDropped) {
    lxsuite::IHttpRequest* request = makeRequest(
        {{"VazoToken", "abc\r\nX-Injected: 1"}, {"Bad\nName", "v"}, {"Colon:Name", "v"}, {"Good", "yes"}}, "{}");
    EXPECT_EQ(request->headers()->count(), 1);
    std::string url = server.baseUrl() + "/";
    ASSERT_EQ(BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), request)->resultCode(), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].hasHeader("X-Injected"));
    EXPECT_FALSE(requests[0].hasHeader("VazoToken"));
    EXPECT_EQ(requests[0].header("Good"), "yes");
}

TEST_F(LxbaseHttp, ClosedPortFailsWithAResultCode) {
    std::string url = "http://127.0.0.1:" + std::to_string(lxtest::HttpTestServer::closedPort()) + "/x";
    lxsuite::IHttpResponse* response =
        BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), makeRequest({}, "{}"));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->resultCode(), 7);  // CURLE_COULDNT_CONNECT
    EXPECT_EQ(response->httpStatus(), 0);
}

TEST_F(LxbaseHttp, SilentServerTimesOutAfterTheConfiguredTime) {
    server.setSilent(true);
    home.setSetting("http_timeout_ms", "300");
    std::string url = server.baseUrl() + "/slow";
    lxsuite::IHttpResponse* response =
        BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), makeRequest({}, "{}"));
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->resultCode(), 28);  // CURLE_OPERATION_TIMEDOUT
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(LxbaseHttp, BadArgumentsGiveFailedResponses) {
    const BaseExports& base = BaseExports::get();
    EXPECT_NE(base.doHttp(lxsuite::kHttpPost, nullptr, nullptr)->resultCode(), 0);
    std::string url = server.baseUrl() + "/";
    EXPECT_NE(base.doHttp(7, url.c_str(), nullptr)->resultCode(), 0);
    EXPECT_NE(base.doHttp(lxsuite::kHttpGet, "file:///etc/passwd", nullptr)->resultCode(), 0);
    EXPECT_NE(base.doHttp(lxsuite::kHttpGet, "ftp://127.0.0.1/", nullptr)->resultCode(), 0);
    EXPECT_TRUE(server.requests().empty());

    // A header set goes into one request only.
    lxsuite::IHttpHeaders* headers = base.newRequestHeader();
    ASSERT_NE(base.newRequest(headers, "a", 1), nullptr);
    EXPECT_EQ(base.newRequest(headers, "b", 1), nullptr);
}

TEST_F(LxbaseHttp, RequestsOfAnotherThreadAreRefused) {
    lxsuite::IHttpRequest* foreign = nullptr;
    std::thread([&] { foreign = makeRequest({}, "{}"); }).join();  // freed with its thread
    std::string url = server.baseUrl() + "/";
    EXPECT_NE(BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), foreign)->resultCode(), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(LxbaseHttp, ARequestMaySendTwice) {
    lxsuite::IHttpRequest* request = makeRequest({{"N", "1"}}, "again");
    std::string url = server.baseUrl() + "/";
    EXPECT_EQ(BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), request)->resultCode(), 0);
    EXPECT_EQ(BaseExports::get().doHttp(lxsuite::kHttpPost, url.c_str(), request)->resultCode(), 0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, "again");
    EXPECT_EQ(requests[1].header("N"), "1");
}

}  // namespace
