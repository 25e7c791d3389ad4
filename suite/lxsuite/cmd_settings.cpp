#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>

#include "command_line.h"
#include "commands.h"
#include "common/settings_file.h"
#include "common/suite_home.h"
#include "known_settings.h"

namespace lxsuite::tool {

namespace {

struct SettingOptions {
    std::string key;
    std::string value;
};

// Settings come from a file anyone of the user may edit.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

int list() {
    const std::map<std::string, std::string> stored = allSettings();
    std::cout << "Settings in " << settingsFilePath() << " (lxsuite set KEY VALUE, lxsuite unset KEY):\n";
    for (const KnownSetting& setting : knownSettings()) {
        const auto value = stored.find(setting.key);
        std::cout << "  " << setting.key << " = "
                  << (value == stored.end() ? "(not set)" : printable(shownSettingValue(setting.key, value->second)))
                  << "\n      " << setting.meaning << "; default " << setting.defaultText << "\n";
    }
    bool others = false;
    for (const auto& [key, value] : stored) {
        if (findKnownSetting(key)) continue;
        if (!others) std::cout << "Not read by the suite:\n";
        others = true;
        std::cout << "  " << printable(key) << " = " << printable(value) << "\n";
    }
    const char* lockFolder = std::getenv("LXSUITE_LOCK_DIR");
    std::cout << "From the environment:\n"
              << "  LXSUITE_LOCK_DIR = " << (lockFolder && *lockFolder ? printable(lockFolder) : "(not set)")
              << "\n      the folder of the history locks; default " << suiteHome() << "/Locks\n";
    return 0;
}

int set(const SettingOptions& options) {
    const KnownSetting* known = findKnownSetting(options.key);
    if (known) {
        if (const auto wanted = invalidSettingValue(*known, options.value))
            throw UsageError(options.key + " takes " + *wanted + ", not '" +
                             printable(shownSettingValue(options.key, options.value)) + "'");
    }
    std::string error;
    if (!writeSetting(options.key, options.value, &error)) return fail("set: " + error);
    if (!known)
        std::cout << "note: the suite reads no setting " << printable(options.key) << " (see lxsuite settings)\n";
    return 0;
}

int get(const SettingOptions& options) {
    const std::optional<std::string> value = readSetting(options.key);
    if (!value) return fail("get: no setting " + printable(options.key));
    std::cout << printable(shownSettingValue(options.key, *value)) << "\n";
    return 0;
}

int unset(const SettingOptions& options) {
    if (!readSetting(options.key)) {
        std::cout << "no setting " << printable(options.key) << "\n";
        return 0;
    }
    std::string error;
    if (!removeSetting(options.key, &error)) return fail("unset: " + error);
    const KnownSetting* known = findKnownSetting(options.key);
    std::cout << "unset " << printable(options.key);
    if (known) std::cout << "; the default applies: " << known->defaultText;
    std::cout << "\n";
    return 0;
}

CLI::Validator nonEmpty() {
    return CLI::Validator([](std::string& text) { return text.empty() ? std::string("must not be empty") : ""; }, "",
                          "");
}

// set, get and unset, under `parent` (the tool itself and "settings").
void addSettingCommands(CommandLine& cli, CLI::App& parent) {
    auto options = std::make_shared<SettingOptions>();
    CLI::App* setting = cli.command(parent, "set", "store the setting KEY in Config/settings.json",
                                    [options] { return set(*options); });
    setting->add_option("KEY", options->key, "the setting's name")->required()->check(nonEmpty());
    setting->add_option("VALUE", options->value, "its value")->required();
    setting->footer("A setting the suite reads is refused a value it cannot take (see lxsuite settings).");

    CLI::App* getting = cli.command(parent, "get", "print the setting KEY", [options] { return get(*options); });
    getting->add_option("KEY", options->key, "the setting's name")->required()->check(nonEmpty());
    getting->footer("The token inside \"logined_user_info\" is never shown.");

    CLI::App* removing = cli.command(parent, "unset", "remove the setting KEY: its default applies",
                                     [options] { return unset(*options); });
    removing->add_option("KEY", options->key, "the setting's name")->required()->check(nonEmpty());
}

}  // namespace

void addSettingsCommands(CommandLine& cli) {
    CLI::App* settings = cli.command(cli.root(), "settings", "list the settings: meaning, value, default", list);
    cli.command(*settings, "list", "list the settings: meaning, value, default", list);
    addSettingCommands(cli, *settings);
    addSettingCommands(cli, cli.root());
}

}  // namespace lxsuite::tool
