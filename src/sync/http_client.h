// The base library's cloud switch, environment and HTTP transport, resolved
// at the moment of each call. A missing module or export gives the neutral
// result (false, "", no response) and is not logged.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "host/host_services.h"

namespace lxappaware::cloud {

// What one exchange gave. Without a response both values are -1.
struct HttpOutcome {
    int32_t resultCode = -1;
    int32_t httpStatus = -1;

    bool succeeded() const { return resultCode == 0 && httpStatus == 200; }
};

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

// GetCloudLogConfig of the base library (loadBaseLibrary): whether the cloud
// log upload is on for `deviceId`. False when it cannot be called.
bool cloudLogEnabled(const std::string& deviceId, host::HostServices& services);

// The server base address of the environment object; "" when there is no
// object or no address.
std::string serverBaseAddress(host::HostServices& services);

// Sends `body` with method 2 (POST) to `url`, with the headers in the given
// order. An empty url, a missing export or a header set or request the
// library does not make give no response.
HttpOutcome postHttp(const std::string& url, const HttpHeaderList& headers, const std::string& body,
                     host::HostServices& services);

}  // namespace lxappaware::cloud
