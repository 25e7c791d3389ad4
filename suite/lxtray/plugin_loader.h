// Loads the application-awareness plug-in through the base library, so the
// base library's file verification applies to it as to every module.
#pragma once
#include <string>
#include <lxsuite/hub.h>

namespace lxsuite::tray {

struct PluginLoad {
    hub::IHubPlugin* plugin = nullptr;  // made by CreateAppAwarePlugin
    bool unsafeFile = false;            // verification failed: do not run
    std::string error;                  // one line when plugin is null
};

PluginLoad loadAppAwarePlugin(const std::string& moduleDir);

}  // namespace lxsuite::tray
