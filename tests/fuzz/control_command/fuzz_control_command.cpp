// A request line on the host's control socket. The reply is one line of
// printable text, a bind reaches the user centre only with a name that bind
// accepts, and a notification only with the number the request gave.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lxaccount/account_file.h"
#include "lxtray/command_handler.h"

namespace {

// In memory, so that every input is handled the same way.
class Device final : public uc::IDevice {
public:
    void addRef() override {}
    int32_t release() override { return 0; }
    const char* boundUser() override { return user.c_str(); }
    const char* deviceId() override { return "device\x01id"; }
    std::string user;
};

class Users final : public uc::IUserCenter {
public:
    uc::IUser* currentUser() override { return nullptr; }
    uc::IDevice* currentDevice() override { return device.user.empty() ? nullptr : &device; }
    bool bindDevice(const char* userName) override {
        if (!lxsuite::account::isValidUserName(userName)) abort();
        device.user = userName;
        return true;
    }
    bool unbindDevice() override {
        device.user.clear();
        return true;
    }
    uc::IObserverRegistry* observers() override { return nullptr; }
    Device device;
};

class Notifications final : public NC::INotificationCenter {
public:
    void addObserver(NC::Observer*) override {}
    int32_t observerCount() override { return 0; }
    void removeObserver(NC::Observer*) override {}
    void post(int32_t id, const void*, int32_t) override {
        posted = true;
        lastId = id;
    }
    bool posted = false;
    int32_t lastId = 0;
};

bool isOneReplyLine(const std::string& reply) {
    if (reply.empty() || reply.size() > 4096) return false;
    if (reply.rfind("ok ", 0) != 0 && reply.rfind("error ", 0) != 0) return false;
    for (const char c : reply)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Users users;
    static Notifications notifications;
    const std::string line(reinterpret_cast<const char*>(data), size);

    // The user centre keeps the last binding: status reports what any
    // earlier input bound, control bytes included.
    for (uc::IUserCenter* centre : {static_cast<uc::IUserCenter*>(&users), static_cast<uc::IUserCenter*>(nullptr)}) {
        notifications.posted = false;
        lxsuite::tray::CommandHandler handler(centre, &notifications);
        const std::string reply = handler.handle(line);
        if (!isOneReplyLine(reply)) abort();
        if (notifications.posted && reply != "ok notified " + std::to_string(notifications.lastId)) abort();
    }
    lxsuite::tray::CommandHandler withoutCentres(nullptr, nullptr);
    if (!isOneReplyLine(withoutCentres.handle(line))) abort();
    return 0;
}
