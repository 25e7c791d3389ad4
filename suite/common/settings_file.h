// The suite's settings: <home>/Config/settings.json, one flat JSON object of
// string values. A missing or malformed file reads as empty; members that are
// not strings are ignored on reading and kept on writing. Writes replace the
// file atomically (mode 0600) under an advisory lock shared by all processes.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace lxsuite {

std::string settingsFilePath();

std::optional<std::string> readSetting(const std::string& key);
std::map<std::string, std::string> allSettings();

// false when the file cannot be written (the reason goes to `error`).
bool writeSetting(const std::string& key, const std::string& value, std::string* error = nullptr);
bool removeSetting(const std::string& key, std::string* error = nullptr);

}  // namespace lxsuite
