// The time-range options of the commands that read part of a history:
//   --days N | --from DATE [--to DATE]
// DATE is a local day, YYYY-MM-DD; --to takes that whole day. What they mean
// as milliseconds is query_range.h's.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace lxsuite::tool {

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

}  // namespace lxsuite::tool
