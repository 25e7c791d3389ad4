#include <charconv>
#include <optional>
#include <string>

#include "http_client.h"
#include "settings_file.h"

namespace lxsuite::base {

namespace {

std::optional<int64_t> positiveSetting(const char* key) {
    std::optional<std::string> text = readSetting(key);
    if (!text) {
        return std::nullopt;
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

HttpTimeouts configuredTimeouts() {
    HttpTimeouts timeouts;
    timeouts.connectMs = positiveSetting("http_connect_timeout_ms").value_or(timeouts.connectMs);
    timeouts.totalMs = positiveSetting("http_timeout_ms").value_or(timeouts.totalMs);
    return timeouts;
}

}  // namespace lxsuite::base
