#include "user_center.h"

#include <string>

#include "account_file.h"
#include "device.h"
#include "user.h"

namespace lxsuite::account {

namespace {

// Long enough for any caller to take its reference after a call.
constexpr auto kRetiredGrace = std::chrono::seconds(30);

}  // namespace

UserCenter::UserCenter() : user_(kRetiredGrace), device_(kRetiredGrace) {}

UserCenter& UserCenter::instance() {
    // Never destroyed: other modules may still call it while the process exits.
    static UserCenter* centre = new UserCenter;
    return *centre;
}

uc::IUser* UserCenter::currentUser() {
    const AccountState state = readAccountState();
    std::string name;
    if (state.valid) {
        name = state.bound ? state.boundUser : state.user;
        if (name.empty()) name = osUserName();
    }
    // The name becomes a folder of the plug-in and of the event log.
    if (!isValidUserName(name)) {
        user_.clear();
        return nullptr;
    }
    return user_.get(name);
}

uc::IDevice* UserCenter::currentDevice() {
    const AccountState state = readAccountState();
    if (!state.valid || !state.bound) {
        device_.clear();
        return nullptr;
    }
    return device_.get(Binding{state.boundUser, state.deviceId});
}

bool UserCenter::bindDevice(const char* userName) {
    if (!userName || !isValidUserName(userName)) return false;
    {
        std::lock_guard lock(fileMutex_);
        AccountState state = readAccountState();
        if (state.user.empty()) state.user = osUserName();
        if (state.deviceId.empty()) state.deviceId = newDeviceId();
        if (state.deviceId.empty()) return false;
        state.bound = true;
        state.boundUser = userName;
        if (!writeAccountState(state)) return false;
    }
    observers_.forEach([](uc::IUserStateObserver* o) { o->onDeviceBind(nullptr); });
    return true;
}

bool UserCenter::unbindDevice() {
    {
        std::lock_guard lock(fileMutex_);
        AccountState state = readAccountState();
        if (state.user.empty()) state.user = osUserName();
        state.bound = false;
        state.boundUser.clear();
        if (!writeAccountState(state)) return false;
    }
    observers_.forEach([](uc::IUserStateObserver* o) { o->onDeviceUnBind(); });
    return true;
}

void UserCenter::shutdown() {
    observers_.forEach([](uc::IUserStateObserver* o) { o->onDeviceUnBind(); });
    observers_.forEach([](uc::IUserStateObserver* o) { o->onCenterShutdown(); });
}

}  // namespace lxsuite::account

LXSUITE_EXPORT uc::IUserCenter* GetUserCenter() { return &lxsuite::account::UserCenter::instance(); }

// Not part of the user-centre interface: the host calls it once on exit.
LXSUITE_EXPORT bool ShutdownUserCenter() {
    lxsuite::account::UserCenter::instance().shutdown();
    return true;
}
