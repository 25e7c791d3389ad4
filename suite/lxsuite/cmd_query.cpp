// lxsuite query: reads the application-awareness history of a user through
// the plug-in's exported query interface only (lxappaware, entry
// openQuerySessionEx), as any other module of the suite would.
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <lxappaware/query.h>
#include <nlohmann/json.hpp>

#include "command_line.h"
#include "commands.h"
#include "common/suite_home.h"
#include "common/threshold_document.h"
#include "exception_kind.h"
#include "query_access.h"
#include "query_range.h"
#include "table.h"

namespace lxsuite::tool {
namespace {

using nlohmann::json;

struct Options {
    std::string app;   // APP of the subcommands that take one
    std::string type;  // TYPE of type-count
    std::string user;
    bool json = false;
    RangeOptions range;
};

void emit(const Options& options, const json& document, const Table& table) {
    if (options.json) {
        std::cout << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else if (table.empty()) {
        std::cout << "nothing recorded\n";
    } else {
        table.print(std::cout);
    }
}

// One usage unit is one sampling cycle of the configuration in force.
long long cycleSeconds() {
    static const long long seconds = checkSealedThresholdFile(configDir() + "/appaware.xml").cycleSeconds;
    return seconds;
}

std::string durationHeader() { return "TIME (" + std::to_string(cycleSeconds()) + " s A CYCLE)"; }

// Cycles as h:mm:ss.
std::string durationText(int64_t cycles) {
    const long long seconds = cycles * cycleSeconds();
    std::ostringstream out;
    out << seconds / 3600 << ':' << std::setfill('0') << std::setw(2) << seconds / 60 % 60 << ':' << std::setw(2)
        << seconds % 60;
    return out.str();
}

void printScores(const Options& options, lxappaware::SystemScoreArray& scores) {
    json document = json::array();
    Table table({"TIME", "SCORE", "WARN"});
    for (int32_t i = 0; i < scores.getCount(); ++i) {
        auto* s = scores.getItem(static_cast<uint32_t>(i));
        document.push_back({{"timestamp", s->getTimestamp()}, {"score", s->getScore()}, {"warn", s->getWarn()}});
        table.add({localTime(s->getTimestamp()), std::to_string(s->getScore()), std::to_string(s->getWarn())});
    }
    emit(options, document, table);
}

void printUsage(const Options& options, lxappaware::AppUsageTimeArray& usage) {
    json document = json::array();
    Table table({"APPLICATION", "NAME", "CYCLES", durationHeader()});
    for (int32_t i = 0; i < usage.getCount(); ++i) {
        auto* u = usage.getItem(static_cast<uint32_t>(i));
        document.push_back({{"appId", textOf(u->getAppId())},
                            {"displayName", textOf(u->getDisplayName())},
                            {"displayIcon", textOf(u->getDisplayIcon())},
                            {"duration", u->getDuration()}});
        table.add({printable(u->getAppId()), printable(u->getDisplayName()), std::to_string(u->getDuration()),
                   durationText(u->getDuration())});
    }
    emit(options, document, table);
}

void printAppExceptions(const Options& options, lxappaware::AppExceptionArray& exceptions) {
    json document = json::array();
    Table table({"APPLICATION", "NAME", "EXCEPTIONS"});
    for (int32_t i = 0; i < exceptions.getCount(); ++i) {
        auto* e = exceptions.getItem(static_cast<uint32_t>(i));
        document.push_back({{"appId", textOf(e->getAppId())},
                            {"displayName", textOf(e->getDisplayName())},
                            {"displayIcon", textOf(e->getDisplayIcon())},
                            {"count", e->getExceptionCount()}});
        table.add({printable(e->getAppId()), printable(e->getDisplayName()), std::to_string(e->getExceptionCount())});
    }
    emit(options, document, table);
}

void printSystemExceptions(const Options& options, lxappaware::SystemExceptionArray& counts) {
    json document = json::array();
    Table table({"TYPE", "EXCEPTIONS"});
    for (int32_t i = 0; i < counts.getCount(); ++i) {
        auto* c = counts.getItem(static_cast<uint32_t>(i));
        document.push_back({{"type", c->getExceptionType()}, {"count", c->getExceptionCount()}});
        table.add({exceptionTypeText(c->getExceptionType()), std::to_string(c->getExceptionCount())});
    }
    emit(options, document, table);
}

void printCount(const Options& options, json document, int32_t count) {
    document["count"] = count;
    if (options.json)
        std::cout << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    else
        std::cout << count << "\n";
}

void printOneUsage(const Options& options, lxappaware::AppUsageTime& usage) {
    const int64_t updated = usage.getUpdateTime();
    if (options.json) {
        json document = {{"appId", textOf(usage.getAppId())},
                         {"displayName", textOf(usage.getDisplayName())},
                         {"displayIcon", textOf(usage.getDisplayIcon())},
                         {"duration", usage.getDuration()},
                         {"diskUsage", usage.getDiskUsage()},
                         {"updateTime", updated}};
        std::cout << document.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return;
    }
    Table table({"APPLICATION", "NAME", "CYCLES", durationHeader(), "DISK BYTES", "INSTALLED"});
    table.add({printable(usage.getAppId()), printable(usage.getDisplayName()), std::to_string(usage.getDuration()),
               durationText(usage.getDuration()), std::to_string(usage.getDiskUsage()),
               updated ? localTime(updated) : "-"});
    table.print(std::cout);
}

void printDiagnostics(const Options& options, lxappaware::AppDiagnosticArray& samples) {
    json document = json::array();
    Table table({"TIME", "CPU %", "MEMORY %", "IO MiB PER WINDOW", "EXCEPTION"});
    for (int32_t i = 0; i < samples.getCount(); ++i) {
        auto* d = samples.getItem(static_cast<uint32_t>(i));
        document.push_back({{"appId", textOf(d->getAppId())},
                            {"timestamp", d->getTimestamp()},
                            {"cpu", d->getCpu()},
                            {"memory", d->getMemory()},
                            {"io", d->getIo()},
                            {"exceptionType", d->getExceptionType()}});
        table.add({localTime(d->getTimestamp()), std::to_string(d->getCpu()), std::to_string(d->getMemory()),
                   std::to_string(d->getIo()), exceptionTypeText(d->getExceptionType())});
    }
    emit(options, document, table);
}

void printRuns(const Options& options, lxappaware::ProcRunDataArray& runs) {
    json document = json::array();
    Table table({"STARTED", "ENDED"});
    for (int32_t i = 0; i < runs.getCount(); ++i) {
        auto* r = runs.getItem(static_cast<uint32_t>(i));
        document.push_back(
            {{"appId", textOf(r->getAppId())}, {"createTime", r->getCreateTime()}, {"endTime", r->getEndTime()}});
        table.add({localTime(r->getCreateTime()), localTime(r->getEndTime())});
    }
    emit(options, document, table);
}

// Which range options a subcommand takes.
enum class RangeKind {
    None,      // no range option
    DaysOnly,  // --days N
    Start,     // --days N or --from DATE: a start, no end
    Full,      // --days N or --from DATE [--to DATE]
};

struct SubcommandShape {
    const char* name;
    const char* operands;  // "", "APP" or "APP TYPE"
    RangeKind range;
    const char* description;
};

constexpr SubcommandShape kSubcommands[] = {
    {"scores", "", RangeKind::Full, "system scores (default: last day)"},
    {"top-usage", "", RangeKind::DaysOnly, "the 7 most used applications (default 30 days)"},
    {"usage", "", RangeKind::Start, "every application used since the start (default 30 days)"},
    {"app-exceptions", "", RangeKind::Full, "number of application exceptions (default 30 days)"},
    {"system-exceptions", "", RangeKind::Full, "system exceptions per type 1, 2, 3 (default 30 days)"},
    {"top-exceptions", "", RangeKind::DaysOnly, "the 4 applications with most exceptions (default 30 days)"},
    {"type-count", "APP TYPE", RangeKind::Full, "exceptions of one type of one application (default 30 days)"},
    {"usage-of", "APP", RangeKind::None, "total usage of one application, disk usage, install time"},
    {"diagnostics", "APP", RangeKind::Full, "stored samples of one application (default: last day)"},
    {"runs", "APP", RangeKind::Full, "process runs of one application overlapping the range (default: last day)"},
};

// The one message of every subcommand about the range options it takes.
std::string rangeTaken(const SubcommandShape& shape) {
    switch (shape.range) {
        case RangeKind::None:
            return std::string(shape.name) + " takes no range option";
        case RangeKind::DaysOnly:
            return std::string(shape.name) + " takes --days N only";
        case RangeKind::Start:
            return std::string(shape.name) + " takes --days N or --from DATE";
        case RangeKind::Full:
            break;
    }
    return std::string(shape.name) + " takes --days N or --from DATE [--to DATE]";
}

void checkShape(const Options& options, const SubcommandShape& shape) {
    const bool days = shape.range != RangeKind::None;
    const bool from = shape.range == RangeKind::Start || shape.range == RangeKind::Full;
    const bool to = shape.range == RangeKind::Full;
    if ((options.range.daysText && !days) || (options.range.fromText && !from) || (options.range.toText && !to))
        throw UsageError(rangeTaken(shape));
}

int runSubcommand(const std::string& name, const Options& options, lxappaware::PerformanceEx& session) {
    const char* app = options.app.c_str();
    // The operations with a day window count from now; ranges use their own.
    const bool windowed = !options.range.from;
    const int32_t days = options.range.days.value_or(30);

    if (name == "scores") {
        const Range range = rangeOf(options.range, 1);
        auto scores = adopt(range.end == kNoEnd ? session.getSystemScores(range.start)
                                                : session.getSystemScoresInRange(range.start, range.span()));
        printScores(options, *scores);
    } else if (name == "top-usage") {
        printUsage(options, *adopt(session.getTopAppUsageTimes(days)));
    } else if (name == "usage") {
        printUsage(options, *adopt(session.getAppUsageTimes(rangeOf(options.range, 30).start)));
    } else if (name == "app-exceptions") {
        const Range range = rangeOf(options.range, 30);
        printCount(options, json::object(),
                   windowed ? session.getAppExceptionCount(days)
                            : session.getAppExceptionCountInRange(range.start, range.span()));
    } else if (name == "system-exceptions") {
        const Range range = rangeOf(options.range, 30);
        printSystemExceptions(options, windowed
                                           ? *adopt(session.getSystemExceptions(days))
                                           : *adopt(session.getSystemExceptionsInRange(range.start, range.span())));
    } else if (name == "top-exceptions") {
        printAppExceptions(options, *adopt(session.getTopAppExceptions(days)));
    } else if (name == "type-count") {
        int64_t type = 0;
        if (!parseInt(options.type, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), type))
            throw UsageError("TYPE must be a number");
        const Range range = rangeOf(options.range, 30);
        const int32_t count =
            session.getAppExceptionTypeCount(app, static_cast<int32_t>(type), range.start, range.span());
        printCount(options, {{"appId", textOf(app)}, {"type", type}}, count);
    } else if (name == "usage-of") {
        printOneUsage(options, *adopt(session.getAppUsageTime(app)));
    } else if (name == "diagnostics") {
        const Range range = rangeOf(options.range, 1);
        // The operation's range is closed; stop one millisecond short of the end.
        const int64_t span = range.end == kNoEnd ? range.span() : range.span() - 1;
        printDiagnostics(options, *adopt(session.getAppDiagnostics(app, range.start, span)));
    } else {  // runs
        const Range range = rangeOf(options.range, 1);
        printRuns(options, *adopt(session.getProcRunData(app, range.start, range.span())));
    }
    return 0;
}

int runQuery(Options options, const SubcommandShape& shape) {
    checkShape(options, shape);
    options.range.read();
    std::string error;
    const std::string folder = lxsuite::programModuleDirectory();
    auto open = loadQueryEntry(folder, error);
    if (!open) return fail("query: " + error);
    if (options.user.empty()) options.user = boundUser(folder);
    if (options.user.empty()) return fail("query: no user is bound; give --user NAME");
    // Opening a session makes the history: a name without one stays without.
    if (!historyExists(options.user)) return fail("query: no history for " + printable(options.user.c_str()));
    auto session = adopt(open(options.user.c_str()));
    return runSubcommand(shape.name, options, *session);
}

}  // namespace

void addQueryCommands(CommandLine& cli) {
    CLI::App* query = cli.group(cli.root(), "query", "the application-awareness history");
    query->footer(
        "Each subcommand takes --help; the range options, where a subcommand takes them:\n"
        "  --days N      the last N days up to now\n"
        "  --from DATE   from local midnight of DATE (YYYY-MM-DD)\n"
        "  --to DATE     up to and including the whole local day DATE (default: no end)");
    auto options = std::make_shared<Options>();
    for (const SubcommandShape& shape : kSubcommands) {
        CLI::App* sub =
            cli.command(*query, shape.name, shape.description, [options, &shape] { return runQuery(*options, shape); });
        const std::string operands = shape.operands;
        if (!operands.empty())
            sub->add_option("APP", options->app, "the application's identifier in the catalogue")->required();
        if (operands == "APP TYPE")
            sub->add_option("TYPE", options->type, "the exception type: 1 processor, 2 memory, 3 I/O")->required();
        const bool days = shape.range != RangeKind::None;
        const bool from = shape.range == RangeKind::Start || shape.range == RangeKind::Full;
        const bool to = shape.range == RangeKind::Full;
        // Taken or not, each is known, so that a wrong one gets the
        // subcommand's own message; those not taken stay out of its help.
        options->range.declare(*sub, days, from, to);
        sub->add_option("--user", options->user, "whose history (default: the user the suite is bound to)")
            ->option_text("NAME")
            ->check(userNameProblem);
        sub->add_flag("--json", options->json, "print JSON instead of a table");
    }
}

}  // namespace lxsuite::tool
