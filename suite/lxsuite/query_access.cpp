#include "query_access.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <lxsuite/usercenter.h>

#include "common/module_set.h"
#include "common/suite_home.h"

namespace lxsuite::tool {

std::string boundUser(const std::string& moduleFolder) {
    const std::string path = moduleFolder + "/liblxaccount.so";
    void* account = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!account) return {};
    void* symbol = ::dlsym(account, "GetUserCenter");
    ::dlclose(account);  // drops only the count RTLD_NOLOAD took
    if (!symbol) return {};
    auto* centre = reinterpret_cast<uc::GetUserCenterFn>(symbol)();
    if (!centre) return {};
    // The centre keeps the object; ours is the reference we take here.
    const auto user = LX::RefPtr<uc::IUser>(centre->currentUser());
    return user ? textOf(user->userName()) : std::string();
}

lxsuite::ILocalAppCenter* localAppCenter(const std::string& moduleFolder) {
    const std::string path = moduleFolder + "/liblxcatalog.so";
    void* catalogue = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!catalogue) return nullptr;
    void* symbol = ::dlsym(catalogue, "GetLocalAppCenter");
    ::dlclose(catalogue);  // drops only the count RTLD_NOLOAD took
    return symbol ? reinterpret_cast<lxsuite::GetLocalAppCenterFn>(symbol)() : nullptr;
}

bool historyExists(const std::string& user) {
    if (user.empty() || user.find('/') != std::string::npos || user == "." || user == "..") return false;
    const std::string path = lxsuite::suiteHome() + "/Documents/" + user + "/appaware/appaware.dat";
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

lxappaware::OpenQuerySessionExFn loadQueryEntry(const std::string& moduleFolder, std::string& error) {
    if (!lxsuite::loadSuiteModules(moduleFolder, error)) return nullptr;
    const std::string path = moduleFolder + "/liblxappaware.so";
    // Never closed: the objects it hands out run its code until the process ends.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    void* entry = ::dlsym(library, "openQuerySessionEx");
    if (!entry) error = path + " has no openQuerySessionEx";
    return reinterpret_cast<lxappaware::OpenQuerySessionExFn>(entry);
}

}  // namespace lxsuite::tool
