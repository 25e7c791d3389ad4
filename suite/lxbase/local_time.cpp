#include "local_time.h"

namespace lxsuite::base {

std::tm localCalendarTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace lxsuite::base
