// The plug-in library's entry: the factory the tray host calls.
#include <lxsuite/hub.h>
#include <lxsuite/refobject.h>
#include "plugin/app_aware_plugin.h"

LXSUITE_EXPORT hub::IHubPlugin* CreateAppAwarePlugin() {
    try {
        return lxappaware::AppAwarePlugin::create(lxappaware::host::HostServices::standard(),
                                                  &lxappaware::Thresholds::instance);
    } catch (...) {
        return nullptr;
    }
}
