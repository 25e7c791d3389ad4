#include "module_loading.h"

#include <dlfcn.h>

namespace lxsuite {

bool loadModuleFile(const std::string& folder, const std::string& file, std::string& error) {
    const std::string path = folder + "/" + file;
    if (dlopen(path.c_str(), RTLD_NOW)) return true;
    const char* reason = dlerror();
    error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    return false;
}

}  // namespace lxsuite
