#include "platform/time.h"

#include <windows.h>

namespace lxappaware::platform {

namespace {

constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;
constexpr int64_t kTicksPerMilli = 10000;
constexpr int64_t kMillisPerMinute = 60000;

}  // namespace

int64_t dayStartMillis(int64_t millis) {
    // Whole seconds toward zero, as the C library's time_t would hold them.
    const int64_t seconds = millis / 1000;
    const int64_t ticks = seconds * 1000 * kTicksPerMilli + kUnixEpochFileTime;
    if (ticks < 0) return 0;
    FILETIME moment{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME date{};
    if (!FileTimeToSystemTime(&moment, &date)) return 0;
    date.wHour = 0;
    date.wMinute = 0;
    date.wSecond = 0;
    date.wMilliseconds = 0;
    date.wDayOfWeek = 0;
    FILETIME midnight{};
    if (!SystemTimeToFileTime(&date, &midnight)) return 0;
    const auto midnightTicks =
        static_cast<int64_t>((static_cast<uint64_t>(midnight.dwHighDateTime) << 32) | midnight.dwLowDateTime);
    // That date's midnight read as local standard time, daylight saving
    // never applied: UTC = local + bias + standard bias, in the zone's rule
    // of that year.
    TIME_ZONE_INFORMATION zone{};
    if (!GetTimeZoneInformationForYear(date.wYear, nullptr, &zone) &&
        GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return 0;
    const int64_t biasMinutes = static_cast<int64_t>(zone.Bias) + zone.StandardBias;
    return (midnightTicks - kUnixEpochFileTime) / kTicksPerMilli + biasMinutes * kMillisPerMinute;
}

}  // namespace lxappaware::platform
