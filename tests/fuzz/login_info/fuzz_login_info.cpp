// The stored login information text: the token is whatever string the
// object's "token" holds, never anything when the text is not such an object,
// and reading it never throws (a parse message would quote the token).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sync/sync_app_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string token = lxappaware::SyncAppTime::loginTokenOf(text);
    if (!token.empty()) {
        const auto info = nlohmann::json::parse(text, nullptr, false);
        if (!info.is_object() || !info.contains("token") || info["token"] != token) abort();
    }
    return 0;
}
