#include "module_set.h"

#include <dlfcn.h>

namespace lxsuite {

namespace {
// The host's load order; later modules look up earlier ones by name.
constexpr const char* kModuleFiles[] = {
    "liblxbase.so",    "libVOKBase.so",  "liblxguard.so",   "libmodule.base.so",
    "liblxaccount.so", "liblxconfig.so", "liblxcatalog.so", "liblxeventlog.so",
};
}  // namespace

bool loadSuiteModules(const std::string& moduleDirectory, std::string& error) {
    for (const char* file : kModuleFiles) {
        std::string path = moduleDirectory + "/" + file;
        // Never closed: the modules stay for the life of the process.
        if (!dlopen(path.c_str(), RTLD_NOW)) {
            const char* reason = dlerror();
            error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
            return false;
        }
    }
    return true;
}

}  // namespace lxsuite
