// Time ranges of the history commands (query, report, events): how the range
// options become milliseconds, and the times and numbers they are written in.
#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "range_options.h"

namespace lxsuite::tool {

constexpr int64_t kDayMs = 86'400'000;
constexpr int32_t kMaxDays = 36'500;
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

int64_t nowMs();
// "YYYY-MM-DD HH:MM:SS" in the local zone, "?" when it cannot be shown.
std::string localTime(int64_t ms);
// Local midnight starting `date` (YYYY-MM-DD), plus `dayOffset` days.
std::optional<int64_t> localMidnight(const std::string& date, int dayOffset);
// A whole decimal number within [low, high].
bool parseInt(const std::string& text, int64_t low, int64_t high, int64_t& out);
// Texts from the catalogue, the history or the command line, kept from
// steering the terminal.
std::string printable(const char* text);

// A time range [start, end); end kNoEnd when open.
struct Range {
    int64_t start = 0;
    int64_t end = kNoEnd;
    // An open end reaches as far as 64 bits allow from a start before 1970 too.
    int64_t span() const {
        if (end == kNoEnd) return start < 0 ? kNoEnd : kNoEnd - start;
        return end - start;  // end > start, checked when read
    }
};

// The range asked for: --from (to --to, else open), else the last --days
// (default `defaultDays`) days up to now, with an open end. `options` were
// read (RangeOptions::read).
Range rangeOf(const RangeOptions& options, int32_t defaultDays);

}  // namespace lxsuite::tool
