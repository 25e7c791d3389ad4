// Reading and writing Config/catalog.json:
//   {"applications": [{"id", "displayName", "displayIcon", "publisher",
//     "installLocation", "version", "dataFolders": [...], "executables": [...]}]}
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "catalog_entry.h"

namespace lxsuite::catalog {

// The applications of a catalogue text. A text that is not a catalogue gives
// none; entries without a non-empty string "id" are skipped, members of the
// wrong type read as empty, executables that are not absolute are dropped.
std::vector<CatalogEntry> parseCatalog(std::string_view text);

// The catalogue text of `entries` (pretty-printed, UTF-8).
std::string catalogJson(const std::vector<CatalogEntry>& entries);

// Larger files are not a catalogue.
constexpr int64_t kMaxCatalogBytes = 64 * 1024 * 1024;

// Whether an executable's path is absolute on this system: "/..." on Linux;
// "C:\..." (or "C:/...") and "\\server\..." on Windows.
bool isAbsoluteExecutablePath(std::string_view path);

// The whole text of the catalogue file at `path`; false when it is missing,
// not a regular file or too large to be a catalogue.
bool readCatalogText(const std::string& path, std::string& text);

// The applications of the file at `path`; none when it is missing, too large
// or malformed.
std::vector<CatalogEntry> readCatalogFile(const std::string& path);

// Replaces the file at `path` atomically (temporary file in the same folder,
// then rename), creating its folder (0700) when missing. false with a
// one-line reason on failure; the old file is then left as it was.
bool writeCatalogFile(const std::string& path, const std::vector<CatalogEntry>& entries, std::string& error);

// <suite home>/Config/catalog.json
std::string catalogPath();

}  // namespace lxsuite::catalog
