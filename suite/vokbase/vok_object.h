// The factories' plain objects: reference counting and nothing else.
// Created with count 1, owned by the caller.
#pragma once
#include <lxsuite/base.h>

#include "ref_counted.h"

namespace lxsuite::vok {

class VokObject final : public RefCounted<VokObject, IVOKObject> {
public:
    VokObject() : RefCounted(1) {}

private:
    friend class RefCounted<VokObject, IVOKObject>;
    ~VokObject() = default;
};

}  // namespace lxsuite::vok
