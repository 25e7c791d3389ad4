#include "sync/http_client.h"

#include <lxsuite/base.h>

namespace lxappaware::cloud {

namespace {

template <class Fn>
Fn baseFunction(host::HostServices& services, const char* symbol) {
    return reinterpret_cast<Fn>(services.baseExport(symbol, false));
}

}  // namespace

bool cloudLogEnabled(const std::string& deviceId, host::HostServices& services) {
    // The one base export that may load the library rather than only find it.
    auto query = reinterpret_cast<lxsuite::GetCloudLogConfigFn>(services.baseExport("GetCloudLogConfig", true));
    if (!query) return false;
    int32_t unused = 0;
    return query(deviceId, &unused);
}

std::string serverBaseAddress(host::HostServices& services) {
    auto instance = baseFunction<lxsuite::EnvConfigInstanceFn>(services, "envConfigInstance");
    lxsuite::IEnvConfig* env = instance ? instance() : nullptr;
    if (!env) return {};
    const char* address = env->serverBaseAddress();
    return address ? std::string(address) : std::string();
}

HttpOutcome postHttp(const std::string& url, const HttpHeaderList& headers, const std::string& body,
                     host::HostServices& services) {
    if (url.empty()) return {};
    auto newHeaders = baseFunction<lxsuite::NewRequestHeaderFn>(services, "newRequestHeader");
    auto newRequest = baseFunction<lxsuite::NewRequestFn>(services, "newRequest");
    auto doHttp = baseFunction<lxsuite::DoHttpFn>(services, "doHttp");
    if (!newHeaders || !newRequest || !doHttp) return {};

    // The library owns and frees the header set, the request and the
    // response; none of them is released here.
    lxsuite::IHttpHeaders* headerSet = newHeaders();
    if (!headerSet) return {};
    for (const auto& [name, value] : headers) headerSet->add(name.c_str(), value.c_str());
    lxsuite::IHttpRequest* request = newRequest(headerSet, body.data(), static_cast<int64_t>(body.size()));
    if (!request) return {};
    lxsuite::IHttpResponse* response = doHttp(lxsuite::kHttpPost, url.c_str(), request);
    if (!response) return {};
    return {response->resultCode(), response->httpStatus()};
}

}  // namespace lxappaware::cloud
