// The objects of the host's factory modules (VOKBase, lxguard), made once per
// process and refilled before every use, so that a module loaded later is
// still picked up. Only the module loader is used.
#pragma once
#include <mutex>
#include <string_view>
#include <lxsuite/base.h>
#include "host/ref_handle.h"
#include "platform/module.h"

namespace lxappaware::host {

class HostObjectSet {
public:
    // Made on first use; lives until the process ends.
    static HostObjectSet& instance();

    // The suite module through the module loader's slot 3; null when the
    // loader or the module cannot be had.
    platform::ModuleHandle loadModule(std::string_view suiteName);

    HostObjectSet(const HostObjectSet&) = delete;
    HostObjectSet& operator=(const HostObjectSet&) = delete;

private:
    HostObjectSet() = default;
    ~HostObjectSet() = default;

    // Fills the empty slots; call with mutex_ held.
    void refill();
    RefHandle<lxsuite::IModuleLoader> moduleLoader();

    std::mutex mutex_;
    RefHandle<lxsuite::IVOKObject> guard_;
    RefHandle<lxsuite::IModuleLoader> loader_;
    RefHandle<lxsuite::IVOKObject> second_;
    RefHandle<lxsuite::IVOKObject> third_;
    RefHandle<lxsuite::IVOKObject> fourth_;
};

}  // namespace lxappaware::host
