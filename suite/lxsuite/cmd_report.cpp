// lxsuite report: a user's history over a range as one self-contained HTML
// page (or CSV files), read through the plug-in's query interface only.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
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

namespace lxsuite::tool {
namespace {

constexpr const char* kChartJs = "/usr/share/javascript/chart.js/chart.min.js";
constexpr size_t kChartJsMaxBytes = 16 << 20;

struct ReportOptions {
    RangeOptions range;
    std::string user;
    std::optional<std::string> output;
    std::optional<std::string> csvFolder;
};

int runtimeError(const std::string& text) { return fail("report: " + text); }

std::string namedSomething(const std::string& text) { return text.empty() ? "must not be empty" : ""; }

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

int report(ReportOptions options) {
    options.range.read();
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

}  // namespace

void addReportCommands(CommandLine& cli) {
    auto options = std::make_shared<ReportOptions>();
    CLI::App* page = cli.command(cli.root(), "report", "the history as an HTML page (or CSV files)",
                                 [options] { return report(*options); });
    options->range.declare(*page, true, true, true);
    page->add_option("--user", options->user, "whose history (default: the user the suite is bound to)")
        ->option_text("NAME")
        ->check(userNameProblem);
    page->add_option("-o,--output", options->output, "the page (default: appaware-report.html here)")
        ->option_text("FILE")
        ->check(namedSomething);
    page->add_option("--csv", options->csvFolder, "one CSV file per kind of record in DIR instead of the page")
        ->option_text("DIR")
        ->check(namedSomething);
    page->footer(
        "Writes the application-awareness history of a user as one HTML page that\n"
        "works from disk with no network: system score, usage per application and\n"
        "day, exceptions by type, each application's diagnostics and runs, and the\n"
        "catalogued applications not used in the range. The range is the last 30 days\n"
        "unless --days or --from say otherwise; --to defaults to now. With both -o and\n"
        "--csv, both are written.\n"
        "The charts use Chart.js from the Debian package libjs-chart.js, inlined.");
}

}  // namespace lxsuite::tool
