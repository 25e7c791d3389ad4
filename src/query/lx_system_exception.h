// Count of the machine's exceptions of one type.
#pragma once
#include <lxappaware/query.h>
#include "query/ref_object.h"

namespace LX {

class LXSystemException final : public RefObject<LXSystemException, lxappaware::SystemException> {
public:
    LXSystemException(int32_t type, int32_t count) : type_(type), count_(count) {}

    int32_t getExceptionType() override { return type_; }
    int32_t getExceptionCount() override { return count_; }

private:
    const int32_t type_;
    const int32_t count_;
};

}  // namespace LX
