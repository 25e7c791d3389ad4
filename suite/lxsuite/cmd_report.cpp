// lxsuite report: a user's history over a range as one self-contained HTML
// page (or CSV files), read through the plug-in's query interface only.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "file_output.h"
#include "common/file_bytes.h"
#include "common/suite_home.h"
#include "host/host_services.h"
#include "platform/text.h"
#include "query_access.h"
#include "query_range.h"
#include "report_collector.h"
#include "report_csv.h"
#include "report_page.h"
#include "threshold/thresholds.h"
#include "tool_commands.h"

namespace lxsuite::tool {
namespace {

constexpr const char* kUsage =
    "usage: lxsuite report [--days N | --from DATE [--to DATE]] [--user NAME]\n"
    "                      [-o FILE] [--csv DIR]\n"
    "\n"
    "Writes the application-awareness history of a user as one HTML page that\n"
    "works from disk with no network: system score, usage per application and\n"
    "day, exceptions by type, each application's diagnostics and runs, and the\n"
    "catalogued applications not used in the range.\n"
    "\n"
    "  --days N      the last N days up to now (default 30)\n"
    "  --from DATE   from local midnight of DATE (YYYY-MM-DD)\n"
    "  --to DATE     up to and including the whole local day DATE (default: now)\n"
    "  --user NAME   whose history (default: the user the suite is bound to)\n"
    "  -o FILE       the page (default: appaware-report.html here)\n"
    "  --csv DIR     one CSV file per kind of record in DIR instead of the page\n"
    "                (with -o as well: both)\n"
    "\n"
    "The charts use Chart.js from the Debian package libjs-chart.js, inlined.\n";

constexpr const char* kChartJs = "/usr/share/javascript/chart.js/chart.min.js";
constexpr size_t kChartJsMaxBytes = 16 << 20;

struct ReportOptions {
    RangeOptions range;
    std::string user;
    std::optional<std::string> output;
    std::optional<std::string> csvFolder;
};

int usageError(const std::string& text) {
    std::cerr << "lxsuite: report: " << text << " (try --help)\n";
    return 2;
}

int runtimeError(const std::string& text) {
    std::cerr << "lxsuite: report: " << text << "\n";
    return 1;
}

// Everything after "report"; "" on success.
std::string parseReportOptions(const Args& args, ReportOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
        std::string error;
        if (takeRangeOption(args, i, options.range, error)) {
            if (!error.empty()) return error;
        } else if (arg == "--user") {
            if (!hasValue) return "--user needs a name";
            options.user = args[++i];
        } else if (arg == "-o" || arg == "--output") {
            if (!hasValue) return arg + " needs a file name";
            options.output = args[++i];
        } else if (arg == "--csv") {
            if (!hasValue) return "--csv needs a folder";
            options.csvFolder = args[++i];
        } else {
            return "unexpected argument '" + printable(arg.c_str()) + "'";
        }
    }
    return checkRangeOptions(options.range);
}

// Chart.js as a script element can hold it: nothing in it may end the
// element early.
std::optional<std::string> readChartJs(std::string& error) {
    const char* override = std::getenv("LXSUITE_CHART_JS");
    const std::string path = override && *override ? override : kChartJs;
    std::string reason;
    auto source = lxsuite::readFileBytes(path, kChartJsMaxBytes, reason);
    if (!source) {
        error = "cannot read Chart.js at " + path + " (" + reason + "); install the Debian package libjs-chart.js";
        return std::nullopt;
    }
    // "</script" and "<!--" are the only texts that end or bend the element;
    // "<\/" and "<\!" read the same inside any JavaScript string or pattern.
    std::string safe;
    safe.reserve(source->size());
    for (size_t i = 0; i < source->size(); ++i) {
        const std::string_view rest = std::string_view(*source).substr(i);
        safe += rest[0];
        if (rest.size() >= 8 && rest[0] == '<' && rest[1] == '/' &&
            lxappaware::platform::asciiLowerCase(rest.substr(2, 6)) == "script")
            safe += '\\';
        else if (rest.starts_with("<!--"))
            safe += '\\';
    }
    return safe;
}

struct Sampling {
    int64_t period = 60;
    int64_t window = 1;
    bool loaded = false;
    std::set<std::string> watched;
};

// As the plug-in reads it (through the base library of this suite home).
Sampling readSampling() {
    const auto config = lxappaware::Thresholds::read(lxappaware::host::HostServices::standard());
    Sampling sampling{config.frequency, config.time, config.loaded, {}};
    for (const auto& [id, limits] : config.appThresholds) sampling.watched.insert(id);
    return sampling;
}

}  // namespace

int runReportCommand(const Args& args) {
    if (wantsHelp(args)) {
        std::cout << kUsage;
        return 0;
    }
    ReportOptions options;
    if (auto error = parseReportOptions(args, options); !error.empty()) return usageError(error);
    const bool writePage = options.output || !options.csvFolder;

    std::string error;
    std::optional<std::string> chartJs;
    if (writePage && !(chartJs = readChartJs(error))) return runtimeError(error);

    const std::string folder = lxsuite::programModuleDirectory();
    auto open = loadQueryEntry(folder, error);
    if (!open) return runtimeError(error);
    if (options.user.empty()) options.user = boundUser(folder);
    if (options.user.empty()) return runtimeError("no user is bound; give --user NAME");
    if (!historyExists(options.user)) return runtimeError("no history for " + printable(options.user.c_str()));

    const Range range = rangeOf(options.range, 30);
    const int64_t end = range.end == kNoEnd ? nowMs() + 1 : range.end;
    const Sampling sampling = readSampling();
    auto session = adopt(open(options.user.c_str()));
    ReportSources sources{session.get(),   localAppCenter(folder), sampling.watched,
                          sampling.period, sampling.window,        sampling.loaded};
    const ReportData data = ReportCollector(std::move(sources)).collect(options.user, range.start, end);

    if (options.csvFolder) {
        const auto written = ReportCsv(data).write(*options.csvFolder, error);
        if (written.empty()) return runtimeError(error);
        for (const auto& path : written) std::cout << path << "\n";
    }
    if (writePage) {
        const std::string path = options.output.value_or("appaware-report.html");
        if (!writeFileAtomically(path, ReportPage(data, *chartJs).html(), 0600, error)) return runtimeError(error);
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(path, ec);
        std::cout << (ec ? path : absolute.string()) << "\n";
    }
    return 0;
}

}  // namespace lxsuite::tool
