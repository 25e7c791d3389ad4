#include "catalog_file.h"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "common/directories.h"
#include "common/file_bytes.h"
#include "common/suite_home.h"

namespace lxsuite::catalog {

namespace {

using nlohmann::json;

// A catalogue this large is not one we wrote; refuse rather than eat memory.

std::string stringMember(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> stringList(const json& object, const char* key) {
    std::vector<std::string> out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const auto& item : *it)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

}  // namespace

std::vector<CatalogEntry> parseCatalog(std::string_view text) {
    std::vector<CatalogEntry> entries;
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return entries;
    auto apps = doc.find("applications");
    if (apps == doc.end() || !apps->is_array()) return entries;
    for (const auto& item : *apps) {
        if (!item.is_object()) continue;
        CatalogEntry e;
        e.id = stringMember(item, "id");
        if (e.id.empty()) continue;
        e.displayName = stringMember(item, "displayName");
        e.displayIcon = stringMember(item, "displayIcon");
        e.publisher = stringMember(item, "publisher");
        e.installLocation = stringMember(item, "installLocation");
        e.version = stringMember(item, "version");
        e.dataFolders = stringList(item, "dataFolders");
        for (auto& path : stringList(item, "executables"))
            if (isAbsoluteExecutablePath(path)) e.executables.push_back(std::move(path));
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string catalogJson(const std::vector<CatalogEntry>& entries) {
    json apps = json::array();
    for (const auto& e : entries) {
        apps.push_back(json{{"id", e.id},
                            {"displayName", e.displayName},
                            {"displayIcon", e.displayIcon},
                            {"publisher", e.publisher},
                            {"installLocation", e.installLocation},
                            {"version", e.version},
                            {"dataFolders", e.dataFolders},
                            {"executables", e.executables}});
    }
    // Package metadata is not always valid UTF-8; a replaced byte beats no file.
    return json{{"applications", apps}}.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::vector<CatalogEntry> readCatalogFile(const std::string& path) {
    std::string text;
    return readCatalogText(path, text) ? parseCatalog(text) : std::vector<CatalogEntry>{};
}

bool writeCatalogFile(const std::string& path, const std::vector<CatalogEntry>& entries, std::string& error) {
    auto slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!lxsuite::createDirectories(folder)) {
        error = "cannot create folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    // Readable by all, like the package database it is made from.
    return lxsuite::replaceFileAtomically(path, catalogJson(entries), error, 0644);
}

std::string catalogPath() { return lxsuite::configDir() + "/catalog.json"; }

}  // namespace lxsuite::catalog
