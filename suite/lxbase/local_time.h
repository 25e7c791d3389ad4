// The local calendar time of a moment, thread-safe on every system.
#pragma once
#include <ctime>

namespace lxsuite::base {

std::tm localCalendarTime(std::time_t seconds);

}  // namespace lxsuite::base
