#include "suite_exports.h"

#include <dlfcn.h>

namespace lxsuite::tray {

void* loadedModuleExport(const std::string& moduleDir, const char* fileName, const char* symbol) {
    const std::string path = moduleDir + "/" + fileName;
    // Never closed: the module stays for the life of the process anyway.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return module ? ::dlsym(module, symbol) : nullptr;
}

}  // namespace lxsuite::tray
