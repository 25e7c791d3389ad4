#include "tray_host.h"

#include <iostream>
#include <stdexcept>

#include <lxsuite/notification.h>
#include <lxsuite/usercenter.h>

#include "command_handler.h"
#include "common/module_set.h"
#include "common/process_id.h"
#include "common/suite_home.h"
#include "control_socket.h"
#include "host_lock.h"
#include "host_os.h"
#include "plugin_loader.h"
#include "shutdown_signals.h"
#include "suite_exports.h"

namespace lxsuite::tray {

namespace {

using ShutdownUserCenterFn = bool (*)();

template <class Fn>
auto callExport(const std::string& moduleDir, const char* file, const char* symbol) -> decltype(Fn()()) {
    auto fn = reinterpret_cast<Fn>(loadedModuleExport(moduleDir, file, symbol));
    return fn ? fn() : nullptr;
}

// Observers (the plug-in) hear an unbind so their timers stop; the binding
// stored in the account file stays for the next start.
void stopObservers(const std::string& moduleDir, uc::IUserCenter* users) {
    auto shutdown =
        reinterpret_cast<ShutdownUserCenterFn>(loadedModuleExport(moduleDir, "lxaccount.dll", "ShutdownUserCenter"));
    if (shutdown)
        shutdown();
    else if (users)
        users->unbindDevice();
}

}  // namespace

int TrayHost::run() {
    try {
        // A core dump would hold the seed, the database key and the login
        // token.
        if (const std::string refused = protectProcessMemory(); !refused.empty()) {
            std::cerr << "lxtray: " << refused << "\n";
            return 1;
        }
        ShutdownSignals signals;
        if (!isDirectory(configDir())) {
            std::cerr << "lxtray: suite home " << suiteHome() << " is not set up (run: lxsuite init)\n";
            return 1;
        }
        const HostLock lock(hostLockPath());
        const std::string moduleDir = programModuleDirectory();
        std::string error;
        if (!loadSuiteModules(moduleDir, error)) {
            std::cerr << "lxtray: " << error << "\n";
            return 1;
        }
        ControlSocket control(controlSocketPath());

        uc::IUserCenter* users = callExport<uc::GetUserCenterFn>(moduleDir, "lxaccount.dll", "GetUserCenter");
        NC::INotificationCenter* notifications =
            callExport<NC::GetNotificationCenterFn>(moduleDir, "lxconfig.dll", "GetNotificationCenter");

        PluginLoad plugin = loadAppAwarePlugin(moduleDir);
        if (plugin.unsafeFile) {
            std::cerr << "lxtray: " << plugin.error << "; refusing to run\n";
            return 1;
        }
        if (plugin.plugin)
            plugin.plugin->Init(nullptr);
        else
            std::cerr << "lxtray: running without the plug-in: " << plugin.error << "\n";

        CommandHandler handler(users, notifications);
        std::cout << "lxtray: serving " << control.path() << " (pid " << currentProcessId() << ")" << std::endl;
        for (;;) {
            if (!control.waitForClient(signals.waitable())) {
                if (const std::string request = signals.take(); !request.empty()) {
                    std::cout << "lxtray: " << request << ", shutting down" << std::endl;
                    break;
                }
                continue;
            }
            // A shutdown request cuts a client short; the next round sees it.
            control.serveOne([&](const std::string& line) { return handler.handle(line); }, signals.waitable());
        }
        stopObservers(moduleDir, users);
        if (plugin.plugin) plugin.plugin->Uninit();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "lxtray: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace lxsuite::tray
