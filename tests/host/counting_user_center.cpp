// Built as liblxaccount.so in a folder of its own; see counting_user_center.h.
#include "counting_user_center.h"

#include <lxsuite/usercenter.h>

namespace {

// The counted objects carry no data of their own; all their state lives in this one probe. It
// therefore stays readable after a count has reached 0.
lxtest::CountingCentreProbe probe;

void noteTextCall(lxtest::CountedState& state) {
    if (state.destroyed) state.usedAfterDestroyed = true;
    ++state.textCalls;
    const int32_t now = state.count.load();
    int32_t lowest = state.lowestInUse.load();
    // A failed exchange reloads lowest, so the comparison is made again against what another
    // thread stored. From 1000, a call at count 2 stores 2, and a later call at count 3 leaves it.
    while (now < lowest && !state.lowestInUse.compare_exchange_weak(lowest, now)) {}
}

void addRefTo(lxtest::CountedState& state) {
    if (state.destroyed) state.usedAfterDestroyed = true;
    ++state.count;
}

int32_t releaseOf(lxtest::CountedState& state) {
    if (state.destroyed) state.usedAfterDestroyed = true;
    // Uses the result of the decrement itself, so two threads releasing together cannot both see
    // the same remaining count.
    const int32_t left = --state.count;
    if (left <= 0) state.destroyed = true;
    return left;
}

class CountedUser final : public uc::IUser {
public:
    void addRef() override { addRefTo(probe.user); }
    int32_t release() override { return releaseOf(probe.user); }
    // Goes through userName(), so reading the id counts as a text call too.
    const char* userId() override { return userName(); }
    const char* displayName() override { return userName(); }
    const char* userName() override {
        noteTextCall(probe.user);
        return "counted-user";
    }
};

class CountedDevice final : public uc::IDevice {
public:
    void addRef() override { addRefTo(probe.device); }
    int32_t release() override { return releaseOf(probe.device); }
    const char* boundUser() override { return "counted-user"; }
    const char* deviceId() override {
        noteTextCall(probe.device);
        return "counted-device";
    }
};

// Serves as its own observer registry; observer calls do nothing.
class CountingCentre final : public uc::IUserCenter, private uc::IObserverRegistry {
public:
    // No reference is added for the caller, who must take one before using the object.
    uc::IUser* currentUser() override { return probe.hasUser ? &user_ : nullptr; }
    uc::IDevice* currentDevice() override { return probe.bound ? &device_ : nullptr; }
    bool bindDevice(const char*) override { return false; }
    bool unbindDevice() override { return false; }
    uc::IObserverRegistry* observers() override { return this; }

private:
    void addObserver(uc::IUserStateObserver*) override {}
    void removeObserver(uc::IUserStateObserver*) override {}
    CountedUser user_;
    CountedDevice device_;
};

}  // namespace

LXSUITE_EXPORT uc::IUserCenter* GetUserCenter() {
    static CountingCentre centre;
    return &centre;
}

LXSUITE_EXPORT lxtest::CountingCentreProbe* CountingCentreProbe() { return &probe; }
