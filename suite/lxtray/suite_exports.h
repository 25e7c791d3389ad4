// Exports of suite modules that loadSuiteModules has already loaded.
#pragma once
#include <string>

namespace lxsuite::tray {

// `symbol` of the loaded module file `fileName` in `moduleDir`, or null.
void* loadedModuleExport(const std::string& moduleDir, const char* fileName, const char* symbol);

}  // namespace lxsuite::tray
