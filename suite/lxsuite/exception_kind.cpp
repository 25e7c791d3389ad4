#include "exception_kind.h"

namespace lxsuite::tool {

std::optional<ExceptionKind> exceptionKind(int64_t type) {
    switch (type) {
        case 1:
            return ExceptionKind{"processor", " %"};
        case 2:
            return ExceptionKind{"memory", " %"};
        case 3:
            return ExceptionKind{"I/O", " MiB"};
        default:
            return std::nullopt;
    }
}

std::string exceptionTypeText(int64_t type) {
    if (type == 0) return "-";
    const std::optional<ExceptionKind> kind = exceptionKind(type);
    return std::to_string(type) + (kind ? std::string(" ") + kind->name : "");
}

}  // namespace lxsuite::tool
