/*
 * Cuts a millisecond time to seconds, zeroes the clock fields of its UTC calendar date and passes
 * that through mktime; 0 if either conversion fails.
 */
#include "platform/time.h"

#include <ctime>

namespace lxappaware::platform {

int64_t dayStartMillis(int64_t millis) {
    const time_t seconds = static_cast<time_t>(millis / 1000);
    struct tm date {};
    if (!gmtime_r(&seconds, &date)) return 0;
    date.tm_hour = 0;
    date.tm_min = 0;
    date.tm_sec = 0;
    date.tm_isdst = 0;
    const time_t local = mktime(&date);
    if (local == static_cast<time_t>(-1)) return 0;
    return static_cast<int64_t>(local) * 1000;
}

}  // namespace lxappaware::platform
