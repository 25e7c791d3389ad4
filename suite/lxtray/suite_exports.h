// Exports of suite modules that loadSuiteModules has already loaded.
#pragma once
#include <string>

namespace lxsuite::tray {

// `symbol` of the loaded suite module `suiteName` ("lxaccount.dll", the file
// of this system) in `moduleDir`, or null.
void* loadedModuleExport(const std::string& moduleDir, const char* suiteName, const char* symbol);

}  // namespace lxsuite::tray
