/*
 * Turns the day counts and dates of the command line into milliseconds since 1970, and such
 * milliseconds back into local text. Dates go through the C library's local calendar, while a
 * count of days means 24 hours each. Parsing only reports failure; RangeOptions::read words the
 * error, and rangeOf relies on the values it has checked.
 */
#include "query_range.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "tool_system.h"

namespace lxsuite::tool {

int64_t nowMs() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string localTime(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    char text[32];
    if (!localCalendarTime(seconds, tm) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm) == 0) return "?";
    return text;
}

std::optional<int64_t> localMidnight(const std::string& date, int dayOffset) {
    int year = 0, month = 0, day = 0;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    auto number = [&](size_t at, size_t length, int& out) {
        auto [end, ec] = std::from_chars(date.data() + at, date.data() + at + length, out);
        // The end position is compared too, so "2x" fails although from_chars reads the 2.
        return ec == std::errc() && end == date.data() + at + length;
    };
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)) return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    // mktime rewrites its argument into a real date: 2023-02-30 comes back as 2 March and no
    // longer matches. It works on a copy so that tm keeps the typed fields.
    std::tm check = tm;
    if (::mktime(&check) == -1 || check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon ||
        check.tm_mday != tm.tm_mday)
        return std::nullopt;  // 2023-02-30 and the like
    // Moving the day field instead of adding 24 hours lands on midnight across a clock change too;
    // mktime carries day 32 into the next month.
    tm.tm_mday += dayOffset;
    const std::time_t at = ::mktime(&tm);
    if (at == -1) return std::nullopt;
    return static_cast<int64_t>(at) * 1000;
}

bool parseInt(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

std::string printable(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

Range rangeOf(const RangeOptions& options, int32_t defaultDays) {
    Range range;
    if (options.from) {
        range.start = *options.from;
        if (options.to) range.end = *options.to;
    } else {
        range.start = nowMs() - static_cast<int64_t>(options.days.value_or(defaultDays)) * kDayMs;
    }
    return range;
}

}  // namespace lxsuite::tool
