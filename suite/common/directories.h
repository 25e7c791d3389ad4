// Folder creation for the suite's files.
#pragma once
#include <string>

namespace lxsuite {

// mkdir -p; new folders get mode 0700 (on Windows: a descriptor granting the
// user alone). true when the folder exists afterwards.
bool createDirectories(const std::string& path);

}  // namespace lxsuite
