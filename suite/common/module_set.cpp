#include "module_set.h"

#include "module_loading.h"
#include "platform/module.h"

namespace lxsuite {

namespace {
// The host's load order; later modules look up earlier ones by name.
constexpr const char* kModules[] = {
    "lxbase.dll",    "VOKBase.dll",  "lxguard.dll",   "module.base.dll",
    "lxaccount.dll", "lxconfig.dll", "lxcatalog.dll", "lxeventlog.dll",
};
}  // namespace

bool loadSuiteModules(const std::string& moduleDirectory, std::string& error) {
    for (const char* module : kModules) {
        // Never closed: the modules stay for the life of the process.
        if (!loadModuleFile(moduleDirectory, lxappaware::platform::moduleFileName(module), error)) return false;
    }
    return true;
}

}  // namespace lxsuite
