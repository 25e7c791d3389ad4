#include "settings_file.h"

#include <fstream>
#include <functional>
#include <mutex>

#include <nlohmann/json.hpp>

#include "directories.h"
#include "file_bytes.h"
#include "folder_lock.h"
#include "suite_home.h"

namespace lxsuite {

namespace {

using Json = nlohmann::json;

// Serialises writers of this module; the folder lock does the same across
// processes.
std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

Json readObject(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Json::object();
    }
    Json parsed = Json::parse(in, nullptr, /*allow_exceptions=*/false);
    return parsed.is_object() ? parsed : Json::object();
}

bool updateSettings(const std::function<void(Json&)>& change, std::string* error) {
    std::string reason;
    std::string folder = configDir();
    if (!createDirectories(folder)) {
        reason = "cannot create " + folder;
    } else {
        std::lock_guard<std::mutex> guard(writeMutex());
        FolderLock lock(folder);
        std::string path = settingsFilePath();
        Json object = readObject(path);
        change(object);
        if (replaceFileAtomically(path, object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n", reason)) {
            return true;
        }
    }
    if (error) {
        *error = reason;
    }
    return false;
}

}  // namespace

std::string settingsFilePath() { return configDir() + "/settings.json"; }

std::optional<std::string> readSetting(const std::string& key) {
    Json object = readObject(settingsFilePath());
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::map<std::string, std::string> allSettings() {
    std::map<std::string, std::string> settings;
    Json object = readObject(settingsFilePath());
    for (const auto& [key, value] : object.items()) {
        if (value.is_string()) {
            settings.emplace(key, value.get<std::string>());
        }
    }
    return settings;
}

bool writeSetting(const std::string& key, const std::string& value, std::string* error) {
    return updateSettings([&](Json& object) { object[key] = value; }, error);
}

bool removeSetting(const std::string& key, std::string* error) {
    return updateSettings([&](Json& object) { object.erase(key); }, error);
}

}  // namespace lxsuite
