#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "commands.h"
#include "common/settings_file.h"

namespace lxsuite::tool {

namespace {

const char* const kLoginInfoKey = "logined_user_info";

// The login information without its secret: the "token" member masked, and
// nothing at all of a value that is not a JSON object.
std::string maskedLoginInfo(const std::string& value) {
    nlohmann::json info = nlohmann::json::parse(value, nullptr, false);
    if (!info.is_object()) return "(hidden: not a JSON object)";
    if (info.contains("token")) info["token"] = "********";
    return info.dump();
}

struct SettingOptions {
    std::string key;
    std::string value;
};

int set(const SettingOptions& options) {
    std::string error;
    if (!writeSetting(options.key, options.value, &error)) return fail("set: " + error);
    return 0;
}

int get(const SettingOptions& options) {
    const std::optional<std::string> value = readSetting(options.key);
    if (!value) return fail("get: no setting " + options.key);
    std::cout << (options.key == kLoginInfoKey ? maskedLoginInfo(*value) : *value) << "\n";
    return 0;
}

CLI::Validator nonEmpty() {
    return CLI::Validator([](std::string& text) { return text.empty() ? std::string("must not be empty") : ""; }, "",
                          "");
}

}  // namespace

void addSettingsCommands(CommandLine& cli) {
    auto options = std::make_shared<SettingOptions>();
    CLI::App* setting = cli.command(cli.root(), "set", "store the setting KEY in Config/settings.json",
                                    [options] { return set(*options); });
    setting->add_option("KEY", options->key, "the setting's name")->required()->check(nonEmpty());
    setting->add_option("VALUE", options->value, "its value")->required();

    CLI::App* getting = cli.command(cli.root(), "get", "print the setting KEY", [options] { return get(*options); });
    getting->add_option("KEY", options->key, "the setting's name")->required()->check(nonEmpty());
    getting->footer("The token inside \"logined_user_info\" is never shown.");
}

}  // namespace lxsuite::tool
