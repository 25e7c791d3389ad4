// The device binding as the user centre hands it out; immutable.
#pragma once
#include <string>
#include <lxsuite/usercenter.h>
#include "common/ref_counted.h"

namespace lxsuite::account {

class Device final : public lxsuite::RefCounted<Device, uc::IDevice> {
public:
    Device(std::string boundUser, std::string deviceId)
        : RefCounted(1), boundUser_(std::move(boundUser)), deviceId_(std::move(deviceId)) {}
    const char* boundUser() override { return boundUser_.c_str(); }
    const char* deviceId() override { return deviceId_.c_str(); }

private:
    friend class lxsuite::RefCounted<Device, uc::IDevice>;
    ~Device() = default;
    std::string boundUser_;
    std::string deviceId_;
};

}  // namespace lxsuite::account
