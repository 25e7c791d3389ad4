/*
 * Looks up loadLXLibrary in the base library that is already in the process, has it load the
 * plug-in module, then calls that module's CreateAppAwarePlugin. Each step that fails returns
 * early with the error text set and the plugin pointer null, so a caller can tell success by that
 * pointer alone. The suite modules must be loaded first, because the lookup finds only loaded
 * modules and loads nothing itself.
 */
#include "plugin_loader.h"

#include <lxsuite/base.h>

#include "common/module_file.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "suite_exports.h"

namespace lxsuite::tray {

PluginLoad loadAppAwarePlugin(const std::string& moduleDir) {
    PluginLoad result;
    auto loadLibrary = reinterpret_cast<LoadLXLibraryFn>(loadedModuleExport(moduleDir, "lxbase.dll", "loadLXLibrary"));
    if (!loadLibrary) {
        result.error = "base library has no loadLXLibrary";
        return result;
    }
    // Starts as a failure, so a loader that returns without writing a status is not taken for
    // success.
    int32_t status = kLoadFailed;
    void* module = loadLibrary(u"lxappaware.dll", u"", 1, &status);
    if (!module || status != kLoadOk) {
        result.unsafeFile = status == kLoadVerificationFailed;
        const std::string path =
            lxappaware::platform::joinPath(moduleDir, lxappaware::platform::moduleFileName("lxappaware.dll"));
        std::string reason;
        // The base library logged why; say it here too, as for every module.
        if (result.unsafeFile) verifyModuleFile(path, &reason);
        result.error = result.unsafeFile         ? "module " + path + " failed verification: " + reason
                       : status == kLoadNotFound ? "plug-in not found in " + moduleDir
                                                 : "plug-in could not be loaded";
        return result;
    }
    auto create =
        reinterpret_cast<hub::CreatePluginFn>(lxappaware::platform::findExport(module, "CreateAppAwarePlugin"));
    if (!create) {
        result.error = "plug-in has no CreateAppAwarePlugin";
        return result;
    }
    result.plugin = create();
    if (!result.plugin) result.error = "CreateAppAwarePlugin failed";
    return result;
}

}  // namespace lxsuite::tray
