/*
 * Reaches the suite's modules by looking up their exported entry points by name and casting each
 * one to the function type its header declares. loadQueryEntry comes first in practice, since
 * localAppCenter counts on the modules it loads. A missing export ends in an empty string or a
 * null pointer, and only loadQueryEntry also says why.
 */
#include "query_access.h"

#include <lxsuite/usercenter.h>

#include "common/module_file.h"
#include "common/module_set.h"
#include "common/suite_home.h"
#include "platform/module.h"
#include "tool_system.h"

namespace lxsuite::tool {

std::string boundUser(const std::string& moduleFolder) {
    void* symbol = lxappaware::platform::findExport(loadedModule(moduleFolder, "lxaccount.dll"), "GetUserCenter");
    if (!symbol) return {};
    auto* centre = reinterpret_cast<uc::GetUserCenterFn>(symbol)();
    if (!centre) return {};
    // The centre keeps the object; ours is the reference we take here.
    const auto user = LX::RefPtr<uc::IUser>(centre->currentUser());
    // No user, no centre and no export all end in the same empty string, so a caller cannot tell
    // them apart.
    return user ? textOf(user->userName()) : std::string();
}

lxsuite::ILocalAppCenter* localAppCenter(const std::string& moduleFolder) {
    void* symbol = lxappaware::platform::findExport(loadedModule(moduleFolder, "lxcatalog.dll"), "GetLocalAppCenter");
    return symbol ? reinterpret_cast<lxsuite::GetLocalAppCenterFn>(symbol)() : nullptr;
}

bool historyExists(const std::string& user) {
    // The name becomes one folder of the path below. A name with a separator, or "." or "..",
    // would lead to another folder than the user's own and counts as having no history.
    if (user.empty() || user.find_first_of("/\\") != std::string::npos || user == "." || user == "..") return false;
    return isRegularFile(lxsuite::suiteHome() + "/Documents/" + user + "/appaware/appaware.dat");
}

lxappaware::OpenQuerySessionExFn loadQueryEntry(const std::string& moduleFolder, std::string& error) {
    if (!lxsuite::loadSuiteModules(moduleFolder, error)) return nullptr;
    // Checked as every module; never unloaded: the objects it hands out run
    // its code until the process ends.
    const lxsuite::ModuleLoad plugin = lxsuite::loadVerifiedModule(moduleFolder, "lxappaware.dll");
    if (!plugin.handle) {
        error = plugin.error;
        return nullptr;
    }
    void* entry = lxappaware::platform::findExport(plugin.handle, "openQuerySessionEx");
    if (!entry) error = modulePath(moduleFolder, "lxappaware.dll") + " has no openQuerySessionEx";
    return reinterpret_cast<lxappaware::OpenQuerySessionExFn>(entry);
}

}  // namespace lxsuite::tool
