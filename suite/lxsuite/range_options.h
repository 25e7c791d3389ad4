// The time-range options of the commands that read part of a history:
//   --days N | --from DATE [--to DATE]
// DATE is a local day, YYYY-MM-DD; --to takes that whole day.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace lxsuite::tool {

constexpr int64_t kDayMs = 86'400'000;
constexpr int32_t kMaxDays = 36'500;

struct RangeOptions {
    std::optional<std::string> daysText, fromText, toText;  // as given
    std::optional<int32_t> days;
    std::optional<int64_t> from;  // local midnight, ms since 1970
    std::optional<int64_t> to;    // exclusive: the midnight after --to's day

    // Declares the options on `command`. Those it does not take are known
    // all the same, kept out of its help, so that the command can refuse
    // them in its own words.
    void declare(CLI::App& command, bool takesDays, bool takesFrom, bool takesTo);
    // Reads the values given; throws UsageError.
    void read();
};

// Now, in ms since 1970.
int64_t nowMs();
// "YYYY-MM-DD HH:MM:SS" in local time; "?" when out of range.
std::string localTime(int64_t ms);
// Local midnight starting `date` (YYYY-MM-DD), plus `dayOffset` days.
std::optional<int64_t> localMidnight(const std::string& date, int dayOffset);
// A whole decimal number within [low, high].
bool parseInt(const std::string& text, int64_t low, int64_t high, int64_t& out);

}  // namespace lxsuite::tool
