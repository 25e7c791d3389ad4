#include "account_file.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "common/file_bytes.h"
#include "common/suite_home.h"
#include "platform/folder_name.h"

namespace lxsuite::account {

std::string accountFilePath() { return configDir() + "/account.json"; }

AccountState readAccountState() {
    AccountState state;
    std::ifstream in(accountFilePath(), std::ios::binary);
    if (!in) return state;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return state;
    // A member of the wrong type makes the whole file untrustworthy.
    for (const char* key : {"user", "deviceId", "boundUser"})
        if (doc.contains(key) && !doc[key].is_string()) return state;
    if (doc.contains("bound") && !doc["bound"].is_boolean()) return state;
    state.valid = true;
    state.user = doc.value("user", std::string());
    state.deviceId = doc.value("deviceId", std::string());
    state.boundUser = doc.value("boundUser", std::string());
    // A name bind would refuse (one written by hand, one holding a NUL that
    // C text would cut short) must not name a folder: no user, not bound.
    if (!isValidUserName(state.user)) state.user.clear();
    if (!isValidUserName(state.boundUser)) state.boundUser.clear();
    state.bound = doc.value("bound", false) && !state.boundUser.empty();
    return state;
}

bool writeAccountState(const AccountState& state) {
    const nlohmann::json doc = {
        {"user", state.user},
        {"deviceId", state.deviceId},
        {"bound", state.bound},
        {"boundUser", state.boundUser},
    };
    // An OS user name need not be valid UTF-8; a replaced byte beats a throw.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    return lxsuite::replaceFileAtomically(accountFilePath(), text, error);
}

bool isValidUserName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == '-') return false;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '@' || c == '-';
        if (!allowed) return false;
    }
    return lxappaware::platform::isUsableFolderName(name);
}

}  // namespace lxsuite::account
