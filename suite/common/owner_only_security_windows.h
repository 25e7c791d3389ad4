// A security descriptor that grants full access to the current user alone
// and inherits nothing: the Windows form of mode 0600/0700 for the suite's
// files, folders and the host's pipe.
#pragma once
#include <windows.h>

namespace lxsuite {

class OwnerOnlySecurity {
public:
    // Who owns what is made with it: the creator's default owner, or the
    // user by name, so that a client can tell the host's pipe from one that
    // another user made under the same name.
    enum class Owner { Default, User };
    explicit OwnerOnlySecurity(Owner owner = Owner::Default);
    ~OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    // Null when the descriptor could not be made; callers then fail rather
    // than create something others may open.
    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// Whether `sid` is the user this process runs as.
bool isCurrentUser(PSID sid);

}  // namespace lxsuite
