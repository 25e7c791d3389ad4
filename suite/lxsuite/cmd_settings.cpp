#include <iostream>

#include <nlohmann/json.hpp>

#include "common/settings_file.h"
#include "tool_commands.h"

namespace lxsuite::tool {

namespace {

const char* const kSetHelp = "usage: lxsuite set KEY VALUE\nStores the setting KEY in Config/settings.json.\n";
const char* const kGetHelp =
    "usage: lxsuite get KEY\nPrints the setting KEY. The token inside \"logined_user_info\" is never shown.\n";

const char* const kLoginInfoKey = "logined_user_info";

// The login information without its secret: the "token" member masked, and
// nothing at all of a value that is not a JSON object.
std::string maskedLoginInfo(const std::string& value) {
    nlohmann::json info = nlohmann::json::parse(value, nullptr, false);
    if (!info.is_object()) return "(hidden: not a JSON object)";
    if (info.contains("token")) info["token"] = "********";
    return info.dump();
}

}  // namespace

int runSetCommand(const Args& args) {
    if (wantsHelp(args)) {
        std::cout << kSetHelp;
        return 0;
    }
    if (args.size() != 2 || args[0].empty()) return fail("set: expected KEY VALUE (see lxsuite set --help)", 2);
    std::string error;
    if (!writeSetting(args[0], args[1], &error)) return fail("set: " + error);
    return 0;
}

int runGetCommand(const Args& args) {
    if (wantsHelp(args)) {
        std::cout << kGetHelp;
        return 0;
    }
    if (args.size() != 1 || args[0].empty()) return fail("get: expected KEY (see lxsuite get --help)", 2);
    const std::optional<std::string> value = readSetting(args[0]);
    if (!value) return fail("get: no setting " + args[0]);
    std::cout << (args[0] == kLoginInfoKey ? maskedLoginInfo(*value) : *value) << "\n";
    return 0;
}

}  // namespace lxsuite::tool
