#include "host/centres.h"

#include <vector>
#include "host/base_library.h"

namespace lxappaware::host {

namespace {

constexpr const char* kLoginInfoKey = "logined_user_info";

template <class Fn>
Fn exportOf(std::string_view module, const char* symbol) {
    return reinterpret_cast<Fn>(hostExport(module, symbol));
}

std::string textOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

// The binding, with a reference of our own: the user centre keeps the
// object it hands out and gives the caller none.
RefHandle<uc::IDevice> currentDevice() {
    auto centre = userCenter();
    if (!centre) return {};
    return RefHandle<uc::IDevice>(centre->currentDevice());
}

}  // namespace

uc::IUserCenter* userCenter() {
    auto get = exportOf<uc::GetUserCenterFn>("lxaccount.dll", "GetUserCenter");
    return get ? get() : nullptr;
}

std::string currentUserName() {
    auto centre = userCenter();
    if (!centre) return {};
    const RefHandle<uc::IUser> user(centre->currentUser());
    return user ? textOrEmpty(user->userName()) : std::string();
}

std::string currentDeviceId() {
    auto device = currentDevice();
    return device ? textOrEmpty(device->deviceId()) : std::string();
}

bool deviceBound() { return static_cast<bool>(currentDevice()); }

NC::INotificationCenter* notificationCenter() {
    auto get = exportOf<NC::GetNotificationCenterFn>("lxconfig.dll", "GetNotificationCenter");
    return get ? get() : nullptr;
}

std::string readLoginInfo() {
    auto get = exportOf<lxsuite::GetKVFn>("lxconfig.dll", "GetKV");
    auto store = get ? get() : nullptr;
    if (!store) return {};
    uint32_t size = 0;
    if (!store->get(kLoginInfoKey, nullptr, &size) || size == 0) return {};
    std::vector<char> buffer(size, '\0');
    uint32_t filled = size;
    if (!store->get(kLoginInfoKey, buffer.data(), &filled)) return {};
    // Up to the NUL, never past the buffer.
    std::string_view text(buffer.data(), buffer.size());
    return std::string(text.substr(0, text.find('\0')));
}

lxsuite::ILocalAppCenter* localAppCenter() {
    auto get = exportOf<lxsuite::GetLocalAppCenterFn>("lxcatalog.dll", "GetLocalAppCenter");
    return get ? get() : nullptr;
}

lxsuite::ILocalAppCenterEx* localAppCenterEx() {
    auto get = exportOf<lxsuite::GetLocalAppCenterExFn>("lxcatalog.dll", "GetLocalAppCenterEx");
    return get ? get() : nullptr;
}

RefHandle<lxsuite::IInsertSession> openEventSession(const std::string& userName) {
    auto open = exportOf<lxsuite::OpenInsertSessionFn>("lxeventlog.dll", "openInsertSession");
    if (!open) return {};
    // The session comes without a reference; the handle takes its own.
    return RefHandle<lxsuite::IInsertSession>(open(userName.c_str()));
}

}  // namespace lxappaware::host
