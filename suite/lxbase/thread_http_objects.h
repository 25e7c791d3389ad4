// The HTTP objects of one thread. The library owns them all; callers free
// nothing:
// - a header set lives until it is passed to newRequest, which takes it over;
// - a request lives until it has been sent, then as long as its response;
// - a response (with its request and header set) lives until the same
//   thread's next doHttp;
// - everything left goes when the thread ends. At most kMaxPending unsent
//   header sets and requests are kept; beyond that the oldest is freed.
// Objects belong to the thread that made them and are used on it alone.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>

#include "http_client.h"
#include "http_headers.h"
#include "http_request.h"
#include "http_response.h"

namespace lxsuite::base {

class ThreadHttpObjects {
public:
    static constexpr size_t kMaxPending = 16;

    static ThreadHttpObjects& current();

    HttpHeaders* newHeaders();
    // null when `headers` is not an unsent header set of this thread.
    HttpRequest* newRequest(IHttpHeaders* headers, const char* body, int64_t length);
    // Never null: a request that is not this thread's gives a failed response.
    HttpResponse* exchange(int32_t method, const char* url, IHttpRequest* request);
    // Exchanges made on this thread so far, and the last one's response
    // (null before the first).
    int64_t exchangeCount() const { return exchanges_; }
    HttpResponse* lastResponse() const { return lastResponse_.get(); }

private:
    std::unique_ptr<HttpRequest> takeRequest(IHttpRequest* request);

    std::deque<std::unique_ptr<HttpHeaders>> headers_;
    std::deque<std::unique_ptr<HttpRequest>> requests_;
    std::unique_ptr<HttpRequest> lastRequest_;
    std::unique_ptr<HttpResponse> lastResponse_;
    int64_t exchanges_ = 0;
};

}  // namespace lxsuite::base
