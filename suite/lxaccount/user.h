// The signed-in user as the user centre hands it out; immutable.
#pragma once
#include <string>
#include <lxsuite/usercenter.h>
#include "common/ref_counted.h"

namespace lxsuite::account {

class User final : public lxsuite::RefCounted<User, uc::IUser> {
public:
    // Made with the centre's reference.
    explicit User(std::string name) : RefCounted(1), name_(std::move(name)) {}
    const char* userId() override { return name_.c_str(); }
    const char* displayName() override { return name_.c_str(); }
    const char* userName() override { return name_.c_str(); }

    const std::string& value() const { return name_; }

private:
    friend class lxsuite::RefCounted<User, uc::IUser>;
    ~User() = default;
    std::string name_;
};

}  // namespace lxsuite::account
