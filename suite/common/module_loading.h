// Plain loading of a module file of a folder, for the host's own set: the
// modules it starts with are its own files, beside it.
#pragma once
#include <string>

namespace lxsuite {

// Loads <folder>/<file> with its imports resolved at once; false with a
// one-line reason. The module is never unloaded.
bool loadModuleFile(const std::string& folder, const std::string& file, std::string& error);

}  // namespace lxsuite
