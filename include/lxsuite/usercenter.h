// User centre (module lxaccount): the signed-in user, the device binding and
// the observers of bind/unbind. Export: GetUserCenter.
#pragma once
#include <lxsuite/refobject.h>

namespace uc {

class IUserStateObserver {
public:
    virtual void onUserLogin(void* arg) = 0;    // slot 0
    virtual void onUserLogout(void* arg) = 0;   // slot 1
    virtual void onDeviceBind(void* arg) = 0;   // slot 2
    virtual void onDeviceUnBind() = 0;          // slot 3
    virtual void onUserChanged(void* arg) = 0;  // slot 4
    virtual void onTokenExpired() = 0;          // slot 5
    virtual void onCenterShutdown() = 0;        // slot 6
protected:
    ~IUserStateObserver() = default;
};

// Observers override only what they need.
class UserStateObserverBase : public IUserStateObserver {
public:
    void onUserLogin(void*) override {}
    void onUserLogout(void*) override {}
    void onDeviceBind(void*) override {}
    void onDeviceUnBind() override {}
    void onUserChanged(void*) override {}
    void onTokenExpired() override {}
    void onCenterShutdown() override {}

protected:
    ~UserStateObserverBase() = default;
};

// Reference-counted; slot 4 is the user name.
class IUser : public lxsuite::IRefObject {
public:
    virtual const char* userId() = 0;       // slot 2
    virtual const char* displayName() = 0;  // slot 3
    virtual const char* userName() = 0;     // slot 4
protected:
    ~IUser() = default;
};

// Reference-counted; slot 3 is the device identifier.
class IDevice : public lxsuite::IRefObject {
public:
    virtual const char* boundUser() = 0;  // slot 2
    virtual const char* deviceId() = 0;   // slot 3
protected:
    ~IDevice() = default;
};

// Not reference-counted; lives as long as the user centre.
class IObserverRegistry {
public:
    virtual void addObserver(IUserStateObserver* observer) = 0;     // slot 0
    virtual void removeObserver(IUserStateObserver* observer) = 0;  // slot 1
protected:
    ~IObserverRegistry() = default;
};

// Process-wide singleton, never released. The user and device objects it
// returns are its own and carry no reference for the caller: a caller takes
// one (slot 0) on receipt and releases it (slot 1) when done.
class IUserCenter {
public:
    virtual IUser* currentUser() = 0;                   // slot 0
    virtual IDevice* currentDevice() = 0;               // slot 1: null when not bound
    virtual bool bindDevice(const char* userName) = 0;  // slot 2
    virtual bool unbindDevice() = 0;                    // slot 3
    virtual IObserverRegistry* observers() = 0;         // slot 4
protected:
    ~IUserCenter() = default;
};

using GetUserCenterFn = IUserCenter* (*)();

}  // namespace uc
