// Joins the count to one exported interface: RefBaseImpl<Self> first, the
// interface second, with the interface's addRef and release served by the
// count.
#pragma once
#include <cstdint>
#include "query/ref_base_impl.h"

namespace LX {

template <class Self, class Interface>
class RefObject : public RefBaseImpl<Self>, public Interface {
public:
    void addRef() final { this->countAddRef(); }
    int32_t release() final { return this->countRelease(); }
};

}  // namespace LX
