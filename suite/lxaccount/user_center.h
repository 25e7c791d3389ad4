// The user centre of this suite: state in Config/account.json, observers
// told of bind and unbind after the file has been written. The user and
// device objects it hands out are its own (see KeptObject): a caller takes a
// reference for as long as it uses one and never releases more.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <lxsuite/usercenter.h>
#include "device.h"
#include "kept_object.h"
#include "lxconfig/observer_list.h"
#include "user.h"

namespace lxsuite::account {

class UserCenter final : public uc::IUserCenter, private uc::IObserverRegistry {
public:
    static UserCenter& instance();

    // Bound user's name, else the signed-in user, else the OS user; null when
    // the account file is missing or malformed, or the name is not one that
    // bind accepts.
    uc::IUser* currentUser() override;
    uc::IDevice* currentDevice() override;  // null unless bound
    // false: name not valid (isValidUserName) or the file cannot be written.
    bool bindDevice(const char* userName) override;
    bool unbindDevice() override;
    uc::IObserverRegistry* observers() override { return this; }

    // For the host's exit: observers hear an unbind and then the shutdown;
    // the stored binding stays for the next start.
    void shutdown();

private:
    UserCenter();
    void addObserver(uc::IUserStateObserver* observer) override { observers_.add(observer); }
    void removeObserver(uc::IUserStateObserver* observer) override { observers_.remove(observer); }

    std::mutex fileMutex_;  // read-modify-write of the account file
    centre::ObserverList<uc::IUserStateObserver> observers_;
    KeptObject<User, std::string> user_;
    KeptObject<Device, Binding> device_;
};

}  // namespace lxsuite::account
