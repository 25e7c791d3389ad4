// IHttpResponse: the outcome of one exchange.
#pragma once
#include <string>

#include <lxsuite/base.h>

namespace lxsuite::base {

class HttpResponse final : public IHttpResponse {
public:
    HttpResponse(int32_t resultCode, int32_t httpStatus, std::string url, std::string body)
        : resultCode_(resultCode), httpStatus_(httpStatus), url_(std::move(url)), body_(std::move(body)) {}
    const char* body() override { return body_.c_str(); }
    int64_t bodyLength() override { return static_cast<int64_t>(body_.size()); }
    const char* url() override { return url_.c_str(); }
    int32_t resultCode() override { return resultCode_; }
    int32_t httpStatus() override { return httpStatus_; }

private:
    int32_t resultCode_;
    int32_t httpStatus_;
    std::string url_;
    std::string body_;
};

}  // namespace lxsuite::base
