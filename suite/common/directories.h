// Folder creation for the suite's files.
#pragma once
#include <string>

namespace lxsuite {

// mkdir -p; new folders get mode 0700. true when the folder exists afterwards.
bool createDirectories(const std::string& path);

}  // namespace lxsuite
