#include "suite_exports.h"

#include <dlfcn.h>

#include "platform/module.h"

namespace lxsuite::tray {

void* loadedModuleExport(const std::string& moduleDir, const char* suiteName, const char* symbol) {
    const std::string file = lxappaware::platform::moduleFileName(suiteName);
    if (file.empty()) return nullptr;
    const std::string path = moduleDir + "/" + file;
    // Never closed: the module stays for the life of the process anyway.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return module ? ::dlsym(module, symbol) : nullptr;
}

}  // namespace lxsuite::tray
