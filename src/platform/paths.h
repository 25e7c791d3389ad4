// File-system paths.
#pragma once
#include <string>

namespace lxappaware::platform {

// Joins two pieces with the platform separator; when either is empty the
// result is `a` unchanged.
std::u16string joinPath(const std::u16string& a, const std::u16string& b);
std::string joinPath(const std::string& a, const std::string& b);

// The file-name part of a path (after the last separator).
std::u16string fileNamePart(const std::u16string& path);

// The user's roaming application-data folder, created when missing.
std::string userAppDataFolder();

}  // namespace lxappaware::platform
