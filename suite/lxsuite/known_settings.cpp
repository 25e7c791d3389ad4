#include "known_settings.h"

#include <charconv>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace lxsuite::tool {

namespace {

const char* const kLoginInfoKey = "logined_user_info";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The login information without its secret: the "token" member masked, and
// nothing at all of a value that is not a JSON object.
std::string maskedLoginInfo(const std::string& value) {
    nlohmann::json info = nlohmann::json::parse(value, nullptr, false);
    if (!info.is_object()) return "(hidden: not a JSON object)";
    if (info.contains("token")) info["token"] = "********";
    return info.dump();
}

}  // namespace

const std::vector<KnownSetting>& knownSettings() {
    static const std::vector<KnownSetting> settings = {
        {"server_base_address", SettingKind::ServerAddress, "(none: nothing is uploaded)",
         "the server the work time is uploaded to"},
        {"cloud_log_enabled", SettingKind::Boolean, "false", "true switches the work-time upload on"},
        {"http_connect_timeout_ms", SettingKind::Milliseconds, "10000", "longest wait for a connection, in ms"},
        {"http_timeout_ms", SettingKind::Milliseconds, "30000", "longest time of one request, in ms"},
        {"log_level", SettingKind::LogLevel, "info", "info: every log line; error: error lines only"},
        {kLoginInfoKey, SettingKind::LoginInfo, "(none: nothing is uploaded)",
         "the signed-in user as JSON; its token is never shown"},
    };
    return settings;
}

const KnownSetting* findKnownSetting(const std::string& key) {
    for (const KnownSetting& setting : knownSettings())
        if (key == setting.key) return &setting;
    return nullptr;
}

std::optional<std::string> invalidSettingValue(const KnownSetting& setting, const std::string& value) {
    switch (setting.kind) {
        case SettingKind::Text:
            return std::nullopt;
        case SettingKind::Boolean:
            if (value == "true" || value == "false") return std::nullopt;
            return "true or false";
        case SettingKind::Milliseconds: {
            int64_t ms = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
            if (error == std::errc() && end == value.data() + value.size() && ms > 0) return std::nullopt;
            return "a positive whole number of milliseconds";
        }
        case SettingKind::LogLevel:
            if (value == "info" || value == "error") return std::nullopt;
            return "info or error";
        case SettingKind::ServerAddress:
            if ((startsWith(value, "https://") || startsWith(value, "http://")) &&
                value.find_first_of(" \t\r\n") == std::string::npos)
                return std::nullopt;
            return "an address starting with https:// (or http:// for this machine)";
        case SettingKind::LoginInfo:
            if (nlohmann::json::parse(value, nullptr, false).is_object()) return std::nullopt;
            return "a JSON object";
    }
    return std::nullopt;
}

std::string shownSettingValue(const std::string& key, const std::string& value) {
    return key == kLoginInfoKey ? maskedLoginInfo(value) : value;
}

}  // namespace lxsuite::tool
