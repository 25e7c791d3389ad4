/*
 * Declares the time-range options and later turns their texts into a day count or two instants.
 * The texts are optional, so an option that was not given differs from one given as 0. read()
 * converts each value before it checks how they combine, and any failure leaves it as a
 * UsageError.
 */
#include "range_options.h"

#include <tuple>

#include "command_line.h"
#include "query_range.h"

namespace lxsuite::tool {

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
    // --to gets an offset of one day, which makes the end exclusive: the same date for --from and
    // --to gives that one whole day and still passes the order check below.
    for (auto [text, at, dayOffset] : {std::tuple{&fromText, &from, 0}, std::tuple{&toText, &to, 1}}) {
        if (!*text) continue;
        *at = localMidnight(**text, dayOffset);
        if (!*at) throw UsageError("not a date: '" + printable((*text)->c_str()) + "' (YYYY-MM-DD)");
    }
    if (days && (from || to)) throw UsageError("--days and --from/--to exclude each other");
    if (to && !from) throw UsageError("--to needs --from");
    if (from && to && *to <= *from) throw UsageError("--to is before --from");
}

}  // namespace lxsuite::tool
