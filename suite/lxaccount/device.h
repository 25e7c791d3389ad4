// The device binding as the user centre hands it out; immutable.
#pragma once
#include <string>
#include <lxsuite/usercenter.h>
#include "common/ref_counted.h"

namespace lxsuite::account {

struct Binding {
    std::string boundUser;
    std::string deviceId;
    bool operator==(const Binding&) const = default;
};

class Device final : public lxsuite::RefCounted<Device, uc::IDevice> {
public:
    // Made with the centre's reference.
    explicit Device(Binding binding) : RefCounted(1), binding_(std::move(binding)) {}
    const char* boundUser() override { return binding_.boundUser.c_str(); }
    const char* deviceId() override { return binding_.deviceId.c_str(); }

    const Binding& value() const { return binding_; }

private:
    friend class lxsuite::RefCounted<Device, uc::IDevice>;
    ~Device() = default;
    Binding binding_;
};

}  // namespace lxsuite::account
