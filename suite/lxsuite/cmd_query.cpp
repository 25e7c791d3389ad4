// lxsuite query: reads the application-awareness history of a user through
// the plug-in's exported query interface only (lxappaware, entry
// openQuerySessionEx), as any other module of the suite would.
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>

#include <lxappaware/query.h>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "common/suite_home.h"
#include "query_access.h"
#include "query_range.h"

namespace lxsuite::tool {
namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: lxsuite query SUBCOMMAND [ARGS] [--days N | --from DATE [--to DATE]]\n"
    "                    [--user NAME] [--json]\n"
    "\n"
    "Reads the application-awareness history of a user.\n"
    "  scores                  system scores (default: last day)\n"
    "  top-usage               the 7 most used applications (--days only, default 30)\n"
    "  usage                   every application used since the start (default 30 days)\n"
    "  app-exceptions          number of application exceptions (default 30 days)\n"
    "  system-exceptions       system exceptions per type 1, 2, 3 (default 30 days)\n"
    "  top-exceptions          the 4 applications with most exceptions (--days only, default 30)\n"
    "  type-count APP TYPE     exceptions of one type of one application (default 30 days)\n"
    "  usage-of APP            total usage of one application, disk usage, install time\n"
    "  diagnostics APP         stored samples of one application (default: last day)\n"
    "  runs APP                process runs of one application overlapping the range\n"
    "                          (default: last day)\n"
    "\n"
    "  --days N      the last N days up to now\n"
    "  --from DATE   from local midnight of DATE (YYYY-MM-DD)\n"
    "  --to DATE     up to and including the whole local day DATE (default: no end)\n"
    "  --user NAME   whose history (default: the user the suite is bound to)\n"
    "  --json        print JSON instead of a table\n";

int usageError(const std::string& text) {
    std::cerr << "lxsuite: query: " << text << " (try --help)\n";
    return 2;
}

struct Options {
    std::string subcommand;
    std::vector<std::string> operands;
    std::string user;
    bool json = false;
    RangeOptions range;
};

// Parses everything after "query". An empty result text means success.
std::string parseOptions(const Args& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        std::string error;
        if (takeRangeOption(args, i, options.range, error)) {
            if (!error.empty()) return error;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--user") {
            if (!hasValue || args[i + 1].empty()) return "--user needs a name";
            options.user = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + printable(arg.c_str()) + "'";
        } else if (options.subcommand.empty()) {
            options.subcommand = arg;
        } else {
            options.operands.push_back(arg);
        }
    }
    return checkRangeOptions(options.range);
}

// Column table: the widths follow the widest cell.
class Table {
public:
    explicit Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void print(std::ostream& out) const {
        std::vector<size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_)
            for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
        for (const auto& row : rows_) {
            for (size_t c = 0; c < row.size(); ++c) {
                out << (c ? "  " : "");
                if (c + 1 < row.size()) out << std::left << std::setw(static_cast<int>(widths[c]));
                out << row[c];
            }
            out << "\n";
        }
    }
    bool empty() const { return rows_.size() == 1; }

private:
    std::vector<std::vector<std::string>> rows_;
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
    Table table({"APPLICATION", "NAME", "DURATION"});
    for (int32_t i = 0; i < usage.getCount(); ++i) {
        auto* u = usage.getItem(static_cast<uint32_t>(i));
        document.push_back({{"appId", textOf(u->getAppId())},
                            {"displayName", textOf(u->getDisplayName())},
                            {"displayIcon", textOf(u->getDisplayIcon())},
                            {"duration", u->getDuration()}});
        table.add({printable(u->getAppId()), printable(u->getDisplayName()), std::to_string(u->getDuration())});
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
    Table table({"TYPE", "COUNT"});
    for (int32_t i = 0; i < counts.getCount(); ++i) {
        auto* c = counts.getItem(static_cast<uint32_t>(i));
        document.push_back({{"type", c->getExceptionType()}, {"count", c->getExceptionCount()}});
        table.add({std::to_string(c->getExceptionType()), std::to_string(c->getExceptionCount())});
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
    Table table({"APPLICATION", "NAME", "DURATION", "DISK BYTES", "INSTALLED"});
    table.add({printable(usage.getAppId()), printable(usage.getDisplayName()), std::to_string(usage.getDuration()),
               std::to_string(usage.getDiskUsage()), updated ? localTime(updated) : "-"});
    table.print(std::cout);
}

void printDiagnostics(const Options& options, lxappaware::AppDiagnosticArray& samples) {
    json document = json::array();
    Table table({"TIME", "CPU", "MEMORY", "IO", "EXCEPTION"});
    for (int32_t i = 0; i < samples.getCount(); ++i) {
        auto* d = samples.getItem(static_cast<uint32_t>(i));
        document.push_back({{"appId", textOf(d->getAppId())},
                            {"timestamp", d->getTimestamp()},
                            {"cpu", d->getCpu()},
                            {"memory", d->getMemory()},
                            {"io", d->getIo()},
                            {"exceptionType", d->getExceptionType()}});
        table.add({localTime(d->getTimestamp()), std::to_string(d->getCpu()), std::to_string(d->getMemory()),
                   std::to_string(d->getIo()), std::to_string(d->getExceptionType())});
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

struct SubcommandShape {
    const char* name;
    size_t operands;  // APP, TYPE, ...
    bool takesRange;  // --from/--to accepted
    bool takesDays;   // --days accepted
};

constexpr SubcommandShape kSubcommands[] = {
    {"scores", 0, true, true},         {"top-usage", 0, false, true},        {"usage", 0, false, true},
    {"app-exceptions", 0, true, true}, {"system-exceptions", 0, true, true}, {"top-exceptions", 0, false, true},
    {"type-count", 2, true, true},     {"usage-of", 1, false, false},        {"diagnostics", 1, true, true},
    {"runs", 1, true, true},
};

// "usage" has a start but no end: --from alone is fine there.
std::string checkShape(const Options& options, const SubcommandShape& shape) {
    const std::string name = shape.name;
    if (options.operands.size() != shape.operands) {
        return name + (shape.operands == 0   ? " takes no operand"
                       : shape.operands == 1 ? " needs APP"
                                             : " needs APP TYPE");
    }
    if (options.range.days && !shape.takesDays) return name + " takes no --days";
    const bool startOnly = name == "usage";
    if (options.range.from && !shape.takesRange && !startOnly) return name + " takes --days only";
    if (options.range.to && !shape.takesRange) return name + " takes no --to";
    return {};
}

int runSubcommand(const Options& options, lxappaware::PerformanceEx& session) {
    const std::string& name = options.subcommand;
    const char* app = options.operands.empty() ? "" : options.operands[0].c_str();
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
        if (!parseInt(options.operands[1], std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                      type))
            return usageError("TYPE must be a number");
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

}  // namespace

int runQueryCommand(const Args& args) {
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h" || arg == "help") {
            std::cout << kUsage;
            return 0;
        }
    }
    Options options;
    if (auto error = parseOptions(args, options); !error.empty()) return usageError(error);
    if (options.subcommand.empty()) return usageError("missing subcommand");
    const SubcommandShape* shape = nullptr;
    for (const auto& candidate : kSubcommands)
        if (options.subcommand == candidate.name) shape = &candidate;
    if (!shape) return usageError("unknown subcommand '" + printable(options.subcommand.c_str()) + "'");
    if (auto error = checkShape(options, *shape); !error.empty()) return usageError(error);

    std::string error;
    const std::string folder = lxsuite::programModuleDirectory();
    auto open = loadQueryEntry(folder, error);
    if (!open) {
        std::cerr << "lxsuite: query: " << error << "\n";
        return 1;
    }
    if (options.user.empty()) options.user = boundUser(folder);
    if (options.user.empty()) {
        std::cerr << "lxsuite: query: no user is bound; give --user NAME\n";
        return 1;
    }
    auto session = adopt(open(options.user.c_str()));
    return runSubcommand(options, *session);
}

}  // namespace lxsuite::tool
