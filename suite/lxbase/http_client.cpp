#include "http_client.h"

#include <mutex>
#include <string>

#include <curl/curl.h>

namespace lxsuite::base {

namespace {

// Larger answers are cut off with a write error; nobody here expects them.
constexpr size_t kMaxResponseBytes = 16 * 1024 * 1024;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t collectBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    size_t bytes = size * count;
    if (body->size() + bytes > kMaxResponseBytes) {
        return 0;
    }
    body->append(data, bytes);
    return bytes;
}

std::unique_ptr<HttpResponse> failed(CURLcode code, const char* url) {
    return std::make_unique<HttpResponse>(static_cast<int32_t>(code), 0, url ? url : "", "");
}

}  // namespace

const int32_t kHttpBadArgument = CURLE_BAD_FUNCTION_ARGUMENT;

std::string httpFailureText(int32_t resultCode) { return curl_easy_strerror(static_cast<CURLcode>(resultCode)); }

std::unique_ptr<HttpResponse> performHttp(int32_t method, const char* url, const HttpRequest* request,
                                          const HttpTimeouts& timeouts) {
    if (!url || !*url) {
        return failed(CURLE_URL_MALFORMAT, url);
    }
    if (method != kHttpGet && method != kHttpPost) {
        return failed(CURLE_BAD_FUNCTION_ARGUMENT, url);
    }
    initCurlOnce();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) {
        return failed(CURLE_FAILED_INIT, url);
    }
    CURL* c = curl.get();

    std::unique_ptr<curl_slist, SlistFree> headers;
    auto appendHeader = [&headers](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown) {
            headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    if (request) {
        for (const auto& [name, value] : request->headerSet().entries()) {
            // "Name;" is curl's way to send a header with an empty value.
            if (!appendHeader(value.empty() ? name + ";" : name + ": " + value)) {
                return failed(CURLE_OUT_OF_MEMORY, url);
            }
        }
    }
    // No "Expect: 100-continue" round trip before larger bodies.
    if (!appendHeader("Expect:")) {
        return failed(CURLE_OUT_OF_MEMORY, url);
    }

    std::string body;
    static const std::string kNoBody;
    const std::string& sent = request ? request->bodyBytes() : kNoBody;
    curl_easy_setopt(c, CURLOPT_URL, url);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connectMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.totalMs));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (method == kHttpPost) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, sent.data());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &effective);
    return std::make_unique<HttpResponse>(static_cast<int32_t>(code), static_cast<int32_t>(status),
                                          effective ? effective : url, std::move(body));
}

}  // namespace lxsuite::base
