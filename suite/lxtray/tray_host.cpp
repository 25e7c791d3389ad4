/*
 * Runs the host from start-up to shutdown, then serves control clients one at a time until a
 * request to stop arrives. Start-up failures and exceptions end in exit code 1 with a line on
 * standard error, but a plug-in that is merely absent leaves the host running without it. The
 * order of the steps matters: exports are found only in modules already loaded, and the signals
 * are set up before the modules and the plug-in can start threads.
 */
#include "tray_host.h"

#include <iostream>
#include <stdexcept>

#include <lxsuite/base.h>
#include <lxsuite/notification.h>
#include <lxsuite/usercenter.h>

#include "command_handler.h"
#include "common/module_set.h"
#include "common/process_id.h"
#include "common/suite_home.h"
#include "common/threshold_document.h"
#include "control_socket.h"
#include "host_lock.h"
#include "host_os.h"
#include "plugin_loader.h"
#include "process_visibility.h"
#include "shutdown_signals.h"
#include "suite_exports.h"

namespace lxsuite::tray {

namespace {

using ShutdownUserCenterFn = bool (*)();

// Gives null both when the export is missing and when the export itself returns null. Fn must
// return a pointer, since the fallback is nullptr.
template <class Fn>
auto callExport(const std::string& moduleDir, const char* file, const char* symbol) -> decltype(Fn()()) {
    auto fn = reinterpret_cast<Fn>(loadedModuleExport(moduleDir, file, symbol));
    return fn ? fn() : nullptr;
}

// Observers (the plug-in) hear an unbind so their timers stop; the binding
// stored in the account file stays for the next start.
void stopObservers(const std::string& moduleDir, uc::IUserCenter* users) {
    // The account module's own shutdown export comes first; unbindDevice is used only when that
    // export is absent, and with neither at hand nothing is done.
    auto shutdown =
        reinterpret_cast<ShutdownUserCenterFn>(loadedModuleExport(moduleDir, "lxaccount.dll", "ShutdownUserCenter"));
    if (shutdown)
        shutdown();
    else if (users)
        users->unbindDevice();
}

// Said once here rather than per process by the plug-in, whose lines stay
// as they are.
bool sayWhenOthersAreHidden(const std::string& moduleDir) {
    if (probeProcessVisibility() == ProcessVisibility::All) return false;
    const std::string user = effectiveUserName();
    const std::string text = "running as " + user + ", the host sees the programs and I/O of " + user +
                             "'s processes only; run it as root or give lxtray CAP_SYS_PTRACE to see all";
    std::cerr << "lxtray: " << text << std::endl;
    // Standard error has the text already, so a base library without writeLog loses only the log
    // line.
    if (auto log = reinterpret_cast<WriteLogFn>(loadedModuleExport(moduleDir, "lxbase.dll", "writeLog"))) {
        const std::string line = text + "\n";
        log(2, "suite/lxtray", __LINE__, "TrayHost::run", line.c_str(), line.size());
    }
    return true;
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
        // Declared before the lock, the socket and the handler, so it is destroyed after them. On
        // Windows its destructor is what lets a waiting console handler return and the process
        // end.
        ShutdownSignals signals;
        if (!isDirectory(configDir())) {
            std::cerr << "lxtray: suite home " << suiteHome() << " is not set up (run: lxsuite init)\n";
            return 1;
        }
        // Held until run returns by whatever path, and released after the control socket declared
        // below it is gone.
        const HostLock lock(hostLockPath());
        std::cout << "lxtray: suite home " << suiteHome() << ", log " << logFile() << std::endl;
        const std::string moduleDir = programModuleDirectory();
        std::string error;
        if (!loadSuiteModules(moduleDir, error)) {
            std::cerr << "lxtray: " << error << "\n";
            return 1;
        }
        const bool othersHidden = sayWhenOthersAreHidden(moduleDir);
        ControlSocket control(controlSocketPath());

        uc::IUserCenter* users = callExport<uc::GetUserCenterFn>(moduleDir, "lxaccount.dll", "GetUserCenter");
        NC::INotificationCenter* notifications =
            callExport<NC::GetNotificationCenterFn>(moduleDir, "lxconfig.dll", "GetNotificationCenter");

        PluginLoad plugin = loadAppAwarePlugin(moduleDir);
        // Only a failed verification ends the host here; a plug-in that is not found or cannot be
        // created is reported further down and the host goes on.
        if (plugin.unsafeFile) {
            std::cerr << "lxtray: " << plugin.error << "; refusing to run\n";
            return 1;
        }
        if (plugin.plugin)
            plugin.plugin->Init(nullptr);
        else
            std::cerr << "lxtray: running without the plug-in: " << plugin.error << "\n";
        // The plug-in only logs it; whoever started the host should hear it too.
        if (plugin.plugin) {
            const ThresholdDocumentCheck config = checkSealedThresholdFile(configDir() + "/appaware.xml");
            if (!config.loads)
                std::cerr << "lxtray: warning: the threshold configuration did not load (" << config.problem
                          << "); nothing is monitored (see: lxsuite config check)\n";
        }

        // The user centre, the notification centre and the HTTP outcome function may each be null
        // when a module lacks the export.
        CommandHandler handler(
            users, notifications,
            reinterpret_cast<ThreadHttpOutcomeFn>(loadedModuleExport(moduleDir, "lxbase.dll", "threadHttpOutcome")),
            othersHidden);
        std::cout << "lxtray: serving " << control.path() << " (pid " << currentProcessId() << ")" << std::endl;
        for (;;) {
            // False alone does not end the loop: take() has to name a request, such as "signal 15"
            // for SIGTERM on Linux. An empty answer means nothing was pending, and the wait starts
            // again.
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
        // Comes before Uninit, while the plug-in can still hear the unbind and stop its timers.
        stopObservers(moduleDir, users);
        if (plugin.plugin) plugin.plugin->Uninit();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "lxtray: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace lxsuite::tray
