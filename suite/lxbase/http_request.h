// IHttpRequest: a body and the header set it has taken over.
#pragma once
#include <memory>
#include <string>

#include <lxsuite/base.h>

#include "http_headers.h"

namespace lxsuite::base {

class HttpRequest final : public IHttpRequest {
public:
    HttpRequest(std::unique_ptr<HttpHeaders> headers, std::string body)
        : headers_(headers ? std::move(headers) : std::make_unique<HttpHeaders>()), body_(std::move(body)) {}
    IHttpHeaders* headers() override { return headers_.get(); }
    const char* body() override { return body_.c_str(); }
    int64_t bodyLength() override { return static_cast<int64_t>(body_.size()); }

    const HttpHeaders& headerSet() const { return *headers_; }
    const std::string& bodyBytes() const { return body_; }

private:
    std::unique_ptr<HttpHeaders> headers_;
    std::string body_;
};

}  // namespace lxsuite::base
