// File-system paths. Every path and name the platform headers take or give
// is a std::string of the system's bytes: UTF-8 text, but a name the system
// holds in other bytes (a Linux file name need not be UTF-8) passes through
// unchanged. A system whose calls take UTF-16 converts inside its own folder;
// the rest of the plug-in converts only where a suite interface takes
// char16_t.
#pragma once
#include <string>

namespace lxappaware::platform {

// The separator of the folders of a path on this system.
extern const char kPathSeparator;

// Joins two pieces with the separator; when either is empty the result is
// `a` unchanged.
std::string joinPath(const std::string& a, const std::string& b);

// The file-name part of a path (after the last separator).
std::string fileNamePart(const std::string& path);

// The user's roaming application-data folder, created when missing; empty
// when there is none.
std::string userAppDataFolder();

}  // namespace lxappaware::platform
