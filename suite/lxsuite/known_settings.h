// The settings the suite reads, what they mean, their defaults and the
// values they take.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lxsuite::tool {

enum class SettingKind {
    Text,
    Boolean,        // true | false
    Milliseconds,   // a positive whole number
    LogLevel,       // info | error
    ServerAddress,  // http:// or https://
    LoginInfo,      // a JSON object; its "token" is a secret
};

struct KnownSetting {
    const char* key;
    SettingKind kind;
    const char* defaultText;  // as the suite behaves without the setting
    const char* meaning;
};

const std::vector<KnownSetting>& knownSettings();
const KnownSetting* findKnownSetting(const std::string& key);

// Why `value` is no value of `setting`; nullopt when it is one.
std::optional<std::string> invalidSettingValue(const KnownSetting& setting, const std::string& value);

// The value as it may be shown: the login token masked.
std::string shownSettingValue(const std::string& key, const std::string& value);

}  // namespace lxsuite::tool
