#include "range_options.h"

#include <charconv>
#include <ctime>
#include <iomanip>
#include <sstream>
#include <tuple>

#include "command_line.h"

namespace lxsuite::tool {

namespace {

std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

}  // namespace

void RangeOptions::declare(CLI::App& command, bool takesDays, bool takesFrom, bool takesTo) {
    command.add_option("--days", daysText, "the last N days up to now")
        ->option_text("N")
        ->group(takesDays ? "Options" : "");
    command.add_option("--from", fromText, "from local midnight of DATE (YYYY-MM-DD)")
        ->option_text("DATE")
        ->group(takesFrom ? "Options" : "");
    command.add_option("--to", toText, "up to and including the whole local day DATE")
        ->option_text("DATE")
        ->group(takesTo ? "Options" : "");
}

void RangeOptions::read() {
    if (daysText) {
        int64_t value = 0;
        if (!parseInt(*daysText, 0, kMaxDays, value))
            throw UsageError("--days needs a number of days from 0 to " + std::to_string(kMaxDays));
        days = static_cast<int32_t>(value);
    }
    for (auto [text, at, dayOffset] : {std::tuple{&fromText, &from, 0}, std::tuple{&toText, &to, 1}}) {
        if (!*text) continue;
        *at = localMidnight(**text, dayOffset);
        if (!*at) throw UsageError("not a date: '" + printable(**text) + "' (YYYY-MM-DD)");
    }
    if (days && (from || to)) throw UsageError("--days and --from/--to exclude each other");
    if (to && !from) throw UsageError("--to needs --from");
    if (from && to && *to <= *from) throw UsageError("--to is before --from");
}

int64_t nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::string localTime(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (!::localtime_r(&seconds, &tm)) return "?";
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%d %H:%M:%S");
    return out.str();
}

std::optional<int64_t> localMidnight(const std::string& date, int dayOffset) {
    int year = 0, month = 0, day = 0;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    auto number = [&](size_t at, size_t length, int& out) {
        auto [end, ec] = std::from_chars(date.data() + at, date.data() + at + length, out);
        return ec == std::errc() && end == date.data() + at + length;
    };
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    std::tm check = tm;
    if (::mktime(&check) == -1 || check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon ||
        check.tm_mday != tm.tm_mday)
        return std::nullopt;  // 2023-02-30 and the like
    tm.tm_mday += dayOffset;
    const std::time_t at = ::mktime(&tm);
    if (at == -1) return std::nullopt;
    return static_cast<int64_t>(at) * 1000;
}

bool parseInt(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace lxsuite::tool
