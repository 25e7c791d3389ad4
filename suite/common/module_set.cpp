#include "module_set.h"

#include "module_file.h"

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
        // Checked as the base library checks every module it loads; never
        // closed: the modules stay for the life of the process.
        const ModuleLoad load = loadVerifiedModule(moduleDirectory, module);
        if (!load.handle) {
            error = load.error;
            return false;
        }
    }
    return true;
}

}  // namespace lxsuite
