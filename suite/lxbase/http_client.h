// One HTTP exchange with libcurl (WinHTTP on Windows). TLS peers and host
// names are always verified, redirects are not followed, only http and https
// are spoken.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "http_request.h"
#include "http_response.h"

namespace lxsuite::base {

struct HttpTimeouts {
    int64_t connectMs = 10000;
    int64_t totalMs = 30000;
};

// The defaults, changed by the settings "http_connect_timeout_ms" and
// "http_timeout_ms" (positive whole milliseconds).
HttpTimeouts configuredTimeouts();

// The result code of an exchange that was refused before it began (bad
// method, or a request of another thread): the transport's own code for it.
extern const int32_t kHttpBadArgument;

// What a result code other than 0 means, in a few words.
std::string httpFailureText(int32_t resultCode);
// kHttpGet or kHttpPost (with the request's body); a null request sends no
// headers and an empty body. Never null; failures are in resultCode.
std::unique_ptr<HttpResponse> performHttp(int32_t method, const char* url, const HttpRequest* request,
                                          const HttpTimeouts& timeouts);

}  // namespace lxsuite::base
