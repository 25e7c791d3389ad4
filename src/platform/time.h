// Calendar conversions that need the C library's time zone.
#pragma once
#include <cstdint>

namespace lxappaware::platform {

// The day a history row counts: the UTC calendar date of `millis` (ms since
// 1970), read back as local standard-time midnight (daylight saving marked
// not in effect), in ms. So the boundary is the UTC date, not the local one.
int64_t dayStartMillis(int64_t millis);

}  // namespace lxappaware::platform
