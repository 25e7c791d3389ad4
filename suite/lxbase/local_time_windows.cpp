#include "local_time.h"

namespace lxsuite::base {

std::tm localCalendarTime(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

}  // namespace lxsuite::base
