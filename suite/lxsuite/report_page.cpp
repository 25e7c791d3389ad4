/*
 * Renders a ReportData as one HTML page that carries its style, its numbers and its scripts within
 * itself. The section builders write headings, tables and empty canvases, while chartData() packs
 * the same numbers as JSON. In the browser the drawing script parses that JSON and fills the
 * canvases, finding each by its id. Ids, JSON keys and the order of the applications therefore
 * form a contract between the C++ code and the script. Long series are averaged in groups, and the
 * notes beside the charts work out the same group size.
 */
#include "report_page.h"

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

#include "markup_text.h"
#include "query_range.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

using nlohmann::json;

// More points than a chart can show apart are averaged in groups.
constexpr size_t kMostPoints = 1500;
// Limits the table of runs of each application; the CSV files hold them all.
constexpr size_t kRunsShown = 100;
// Limits the two charts of leading applications; the usage table still lists each application with
// usage.
constexpr size_t kTopShown = 10;

// strftime gives 0 when the text does not fit into the 32 characters, and that ends in the same
// "?" as a time the calendar cannot convert.
std::string formatLocal(int64_t ms, const char* format) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    char text[32];
    if (!localCalendarTime(seconds, tm) || std::strftime(text, sizeof text, format, &tm) == 0) return "?";
    return text;
}

std::string localDate(int64_t ms) { return formatLocal(ms, "%Y-%m-%d"); }
std::string localMinute(int64_t ms) { return formatLocal(ms, "%Y-%m-%d %H:%M"); }

// Rounds up so that the groups stay within the limit: 1500 values stay single, 1501 are paired
// into 751 points, and 4000 go in threes into 1334. It never gives 0, which the loops in
// chartData() need to move on.
size_t groupSize(size_t count) { return count <= kMostPoints ? 1 : (count + kMostPoints - 1) / kMostPoints; }

// The catalogue may hold no display name; the id then keeps charts and headings from going
// unlabelled.
std::string appTitle(const std::string& name, const std::string& id) { return name.empty() ? id : name; }

// The text cells go through here, so that names from the catalogue or the history show as text and
// cannot break the table's markup.
std::string cell(const std::string& text) { return "<td>" + escapeMarkup(text) + "</td>"; }
std::string numberCell(int64_t value) { return "<td class=\"n\">" + std::to_string(value) + "</td>"; }
// The names go in without escaping, so this is for fixed column titles and not for data.
std::string headerRow(std::initializer_list<const char*> names) {
    std::string row = "<tr>";
    for (const char* name : names) row += std::string("<th>") + name + "</th>";
    return row + "</tr>\n";
}

// The id has to match the one the script passes to draw(), which quietly skips an id it does not
// find. It goes in as it is, being made of fixed words and an index, while the label can hold an
// application's name and is escaped.
std::string canvas(const std::string& id, const std::string& label) {
    return "<div class=\"chart\"><canvas id=\"" + id + "\" role=\"img\" aria-label=\"" + escapeMarkup(label) +
           "\"></canvas></div>\n";
}

// Turns one row per bucket into one list per type, the form a stacked chart wants: the rows 1,0,2
// and 0,3,0 become 1,0 and 0,3 and 2,0. Without rows it still gives three empty lists, because the
// script reads one for each type name.
json typeArrays(const std::vector<TypeCounts>& counts) {
    json arrays = json::array();
    for (size_t t = 0; t < kExceptionTypes; ++t) {
        json values = json::array();
        for (const auto& c : counts) values.push_back(c[t]);
        arrays.push_back(std::move(values));
    }
    return arrays;
}

// The unit that keeps the largest day's usage readable.
struct TimeUnit {
    // Written on the axis and in the tooltips.
    const char* name;
    // The script divides by it to get from seconds to the unit.
    int64_t seconds;
};
// Adds up the applications of a day, because the chart stacks them into one bar. With a period of
// 60 s, a largest day of 90 cycles is 5400 s and is shown in minutes; 120 cycles are 7200 s and
// switch to hours. Without days it stays with seconds.
TimeUnit usageUnit(const ReportData& data) {
    int64_t most = 0;
    for (size_t d = 0; d < data.days.size(); ++d) {
        int64_t day = 0;
        for (const auto& app : data.apps) day += app.cyclesPerDay[d];
        most = std::max(most, day * data.periodSeconds);
    }
    if (most < 120) return {"s", 1};
    if (most < 7200) return {"min", 60};
    return {"h", 3600};
}

// The chart boxes need their fixed height: the script switches off the charts' own aspect ratio,
// so a chart takes its height from the box around it. The class names are those that canvas(),
// numberCell() and the sections write.
const char* const kStyle =
    R"(body{font-family:system-ui,sans-serif;margin:1.5em auto;max-width:75em;padding:0 1em;color:#222}
h1{font-size:1.6em}h2{margin-top:2em;border-bottom:1px solid #ccc}h3{margin-top:1.5em}
table{border-collapse:collapse;margin:.5em 0}th,td{border:1px solid #ddd;padding:.2em .6em;text-align:left}
td.n{text-align:right;font-variant-numeric:tabular-nums}th{background:#f4f4f4}
.chart{position:relative;height:300px;margin:1em 0}.note{color:#555;font-size:.9em}
#script-error{background:#fdd;border:1px solid #c00;padding:.5em}
)";

// Draws every chart of the page from the embedded data; sets
// data-charts-drawn on the body when done.
const char* const kScript = R"JS((function () {
  'use strict';
  var data = JSON.parse(document.getElementById('report-data').textContent);
  var palette = ['#4e79a7', '#f28e2b', '#e15759', '#76b7b2', '#59a14f', '#edc948', '#b07aa1', '#ff9da7', '#9c755f', '#bab0ac'];
  var typeColours = ['#e15759', '#4e79a7', '#59a14f'];
  Chart.defaults.animation = false;
  Chart.defaults.maintainAspectRatio = false;
  Chart.defaults.datasets.bar.maxBarThickness = 48;
  var drawn = 0;
  function draw(id, config) {
    var canvas = document.getElementById(id);
    if (!canvas) return;
    new Chart(canvas, config);
    drawn += 1;
  }
  function title(text) { return {display: true, text: text}; }
  function typeSets(counts) {
    return data.types.map(function (name, t) {
      return {label: name, data: counts[t], backgroundColor: typeColours[t]};
    });
  }
  function stackedCounts(horizontal) {
    var counts = {stacked: true, beginAtZero: true, ticks: {precision: 0}, title: title('exceptions')};
    return horizontal ? {x: counts, y: {stacked: true}} : {x: {stacked: true}, y: counts};
  }
  var unit = data.usage.unit;
  function timeOf(cycles) { return cycles * data.period / data.usage.unitSeconds; }
  function usageTooltip(cyclesOf) {
    return {callbacks: {label: function (c) {
      return c.dataset.label + ': ' + c.formattedValue + ' ' + unit + ' (' + cyclesOf(c) + ' cycles)';
    }}};
  }
  var timeTitle = 'time (' + unit + ') = cycles \u00d7 ' + data.period + ' s';

  draw('chart-score', {type: 'line', data: {labels: data.scores.labels, datasets: [
    {label: 'system score', data: data.scores.score, borderColor: '#4e79a7', backgroundColor: '#4e79a7',
     pointRadius: 0, borderWidth: 1.5},
    {label: 'cycle with exceptions', data: data.scores.warn, showLine: false, pointStyle: 'triangle',
     pointRadius: 5, borderColor: '#e15759', backgroundColor: '#e15759'}]},
    options: {scales: {y: {min: 0, max: 100, title: title('score (higher = more loaded)')}}}});

  draw('chart-usage', {type: 'bar', data: {labels: data.usage.days, datasets: data.usage.apps.map(function (a, i) {
    return {label: a.name, data: a.cycles.map(timeOf), backgroundColor: palette[i % palette.length]};
  })}, options: {scales: {x: {stacked: true}, y: {stacked: true, beginAtZero: true, title: title(timeTitle)}},
    plugins: {tooltip: usageTooltip(function (c) { return data.usage.apps[c.datasetIndex].cycles[c.dataIndex]; })}}});

  draw('chart-top-usage', {type: 'bar', data: {labels: data.topUsage.names, datasets: [
    {label: 'usage', data: data.topUsage.cycles.map(timeOf), backgroundColor: palette[0]}]},
    options: {indexAxis: 'y', scales: {x: {beginAtZero: true, title: title(timeTitle)}},
      plugins: {legend: {display: false}, tooltip: usageTooltip(function (c) { return data.topUsage.cycles[c.dataIndex]; })}}});

  draw('chart-top-exceptions', {type: 'bar', data: {labels: data.topExceptions.names,
    datasets: typeSets(data.topExceptions.counts)}, options: {indexAxis: 'y', scales: stackedCounts(true)}});

  draw('chart-system-exceptions', {type: 'bar', data: {labels: data.bucketLabels,
    datasets: typeSets(data.systemExceptions)}, options: {scales: stackedCounts(false)}});

  data.apps.forEach(function (app, i) {
    if (app.exceptions) {
      draw('chart-app-' + i + '-exceptions', {type: 'bar', data: {labels: data.bucketLabels,
        datasets: typeSets(app.exceptions)}, options: {scales: stackedCounts(false)}});
    }
    draw('chart-app-' + i + '-samples', {type: 'line', data: {labels: app.samples.labels, datasets: [
      {label: 'processor %', data: app.samples.cpu, borderColor: typeColours[0], backgroundColor: typeColours[0], yAxisID: 'percent', pointRadius: 1},
      {label: 'memory %', data: app.samples.memory, borderColor: typeColours[1], backgroundColor: typeColours[1], yAxisID: 'percent', pointRadius: 1},
      {label: 'I/O MiB per window', data: app.samples.io, borderColor: typeColours[2], backgroundColor: typeColours[2], yAxisID: 'mib', pointRadius: 1}]},
      options: {scales: {percent: {position: 'left', beginAtZero: true, suggestedMax: 100, title: title('% of the machine')},
        mib: {position: 'right', beginAtZero: true, grid: {drawOnChartArea: false}, title: title('MiB per window')}}}});
  });
  document.body.setAttribute('data-charts-drawn', String(drawn));
})();
)JS";

}  // namespace

// An HTML parser ends a script element at the first closing script tag, even in the middle of a
// JSON string. With each "<" written as an escape no such tag can appear in the block, and
// JSON.parse turns the escape back into the same character.
std::string scriptSafeJson(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "\\u003c";  // only ever inside a JSON string
        else
            out += c;
    }
    return out;
}

// Gives two units at most and drops the rest: 45 is "45 s", 125 is "2 min 5 s", 3600 is "1 h", and
// 7384 is "2 h 3 min" with its 4 seconds left out.
std::string durationText(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) {
        const int64_t rest = seconds % 60;
        return std::to_string(seconds / 60) + " min" + (rest ? " " + std::to_string(rest) + " s" : "");
    }
    const int64_t minutes = seconds / 60 % 60;
    return std::to_string(seconds / 3600) + " h" + (minutes ? " " + std::to_string(minutes) + " min" : "");
}

// Puts the page together in the order the browser needs. The canvases and the JSON block have to
// stand before the drawing script, which runs as soon as it is read and looks both up by id.
std::string ReportPage::html() const {
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<title>Application awareness report: " + escapeMarkup(data_.user) + "</title>\n";
    page += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    // Stays hidden until the error listener below puts a message into it.
    page += "<div id=\"script-error\" hidden></div>\n";
    // First of all scripts, so that it also hears a library that fails.
    page +=
        "<script>window.addEventListener('error', function (e) {"
        " var box = document.getElementById('script-error');"
        " box.textContent = 'The charts could not be drawn: ' + e.message; box.hidden = false; });</script>\n";
    page += summary() + scoreSection() + usageSection() + exceptionSection() + appSections() + unusedSection();
    // The type keeps the browser from running the block; it is only a text that the drawing script
    // parses.
    page += "<script type=\"application/json\" id=\"report-data\">" + scriptSafeJson(chartData()) + "</script>\n";
    // Has to come before the drawing script, which uses the global Chart from its first lines on.
    page += "<script>" + chartJs_ + "\n</script>\n";
    page += "<script>" + std::string(kScript) + "</script>\n";
    page += "</body>\n</html>\n";
    return page;
}

// Writes the facts that the rest of the page depends on, above all the period that turns cycles
// into time. The total adds up the applications, so two of them seen in the same cycle count as
// two cycles, and the time can exceed the length of the range.
std::string ReportPage::summary() const {
    int64_t cycles = 0;
    for (const auto& app : data_.apps) cycles += app.cycles;
    std::string s = "<h1>Application awareness report</h1>\n<table id=\"summary\">\n";
    s += "<tr><th>User</th>" + cell(data_.user) + "</tr>\n";
    s += "<tr><th>Range</th>" + cell(localTime(data_.start) + " to " + localTime(data_.end)) + "</tr>\n";
    s += "<tr><th>Generated</th>" + cell(localTime(data_.generatedAt)) + "</tr>\n";
    s += "<tr><th>Sampling period</th><td id=\"period\">" + std::to_string(data_.periodSeconds) +
         " s per cycle (measuring window " + std::to_string(data_.windowSeconds) + " s)</td></tr>\n";
    s += "<tr><th>Applications used</th>" + numberCell(static_cast<int64_t>(data_.apps.size())) + "</tr>\n";
    s += "<tr><th>Usage in total</th>" +
         cell(std::to_string(cycles) + " cycles = " + durationText(cycles * data_.periodSeconds)) + "</tr>\n";
    s += "</table>\n<p class=\"note\">A usage unit is one sampling cycle in which the application was seen: "
         "time = cycles &times; the period of " +
         std::to_string(data_.periodSeconds) +
         " s, the <code>Frequency</code> of the threshold configuration (Config/appaware.xml) as it is now; "
         "history recorded under another setting counts cycles of that length.";
    // Without a loaded configuration the period is an assumption, and the times on the page are
    // only as right as it is; hence the stronger wording.
    if (!data_.configLoaded)
        s += " <strong>The threshold configuration did not load: the monitor then samples every " +
             std::to_string(data_.periodSeconds) + " s, the default assumed here.</strong>";
    s += "</p>\n";
    return s;
}

// Summarises the scores in a table and leaves a canvas for their course over time. The table is
// worked out from the single scores, while the chart may show means of groups, so a peak in the
// table need not be visible in the chart.
std::string ReportPage::scoreSection() const {
    std::string s = "<h2>System score</h2>\n";
    s += "<p class=\"note\">One score per cycle, 0 to 100: 40 % from the processor load, 40 % from the memory "
         "load and 20 % from the input/output tier of the configuration. <strong>A higher score means a more "
         "loaded machine: lower is better.</strong> Red triangles mark the cycles in which an exception "
         "was recorded (a processor, memory or input/output limit reached, by the machine or an "
         "application).</p>\n";
    // Returning here also keeps the mean below from dividing by zero. No canvas is written then,
    // and the script leaves that chart out.
    if (data_.scores.empty()) return s + "<p>No scores recorded in the range.</p>\n";
    int64_t sum = 0, warned = 0;
    // Scores lie between 0 and 100, so starting from the opposite ends lets the first score
    // replace both.
    int32_t low = 100, high = 0;
    for (const auto& score : data_.scores) {
        sum += score.score;
        warned += score.warn ? 1 : 0;
        low = std::min(low, score.score);
        high = std::max(high, score.score);
    }
    const auto count = static_cast<int64_t>(data_.scores.size());
    s += "<table id=\"scores\">" + headerRow({"Cycles scored", "Lowest", "Mean", "Highest", "Cycles with exceptions"});
    // The mean is a whole number, rounded down: 10 and 15 give 12.
    s += "<tr>" + numberCell(count) + numberCell(low) + numberCell(sum / count) + numberCell(high) +
         numberCell(warned) + "</tr></table>\n";
    // chartData() groups by the same function of the same count, which is what keeps this note
    // true to the chart.
    if (groupSize(data_.scores.size()) > 1)
        s += "<p class=\"note\">Each point is the mean of " + std::to_string(groupSize(data_.scores.size())) +
             " cycles; a triangle marks a group with an exception.</p>\n";
    return s + canvas("chart-score", "system score over time");
}

// Writes two canvases and the full table, both charts being filled from the JSON. The table
// follows the order of the collected applications, most used first, and goes on past the ten shown
// in the chart.
std::string ReportPage::usageSection() const {
    std::string s = "<h2>Usage</h2>\n";
    if (data_.apps.empty()) return s + "<p>No catalogued application was used in the range.</p>\n";
    s += "<p class=\"note\">Usage is kept per day (the day of the UTC date); the days that start in the range "
         "count.</p>\n<h3>Per application and day</h3>\n";
    s += canvas("chart-usage", "usage per application per day");
    s += "<h3>Most used applications</h3>\n" + canvas("chart-top-usage", "most used applications");
    s += "<table id=\"usage\">" + headerRow({"Application", "Identifier", "Cycles", "Time"});
    for (const auto& app : data_.apps)
        s += "<tr>" + cell(app.name) + cell(app.id) + numberCell(app.cycles) +
             cell(durationText(app.cycles * data_.periodSeconds)) + "</tr>\n";
    return s + "</table>\n";
}

// Writes the totals of the range, then the charts. Only applications with usage in the range can
// have a row, while the total below the table covers all applications, so it can be larger than
// the sum of the rows.
std::string ReportPage::exceptionSection() const {
    std::string s = "<h2>Exceptions</h2>\n";
    s += "<p class=\"note\">An exception is a cycle in which a configured limit was reached: <em>processor</em> "
         "(type 1, % of the machine's processor time in the window), <em>memory</em> (type 2, % of physical "
         "memory) or <em>input/output</em> (type 3, MiB transferred in the window).</p>\n";
    s += "<table id=\"exception-totals\">" + headerRow({"Subject", "Processor", "Memory", "Input/output"});
    s += "<tr><td>machine</td>" + numberCell(data_.systemExceptions[0]) + numberCell(data_.systemExceptions[1]) +
         numberCell(data_.systemExceptions[2]) + "</tr>\n";
    for (const auto& app : data_.apps)
        if (app.exceptionTotal() > 0)
            s += "<tr>" + cell(appTitle(app.name, app.id)) + numberCell(app.exceptions[0]) +
                 numberCell(app.exceptions[1]) + numberCell(app.exceptions[2]) + "</tr>\n";
    s += "</table>\n<p>Application exceptions in the range, of every application: <span id=\"app-exceptions\">" +
         std::to_string(data_.appExceptionTotal) + "</span>.</p>\n";
    s += "<h3>Applications with most exceptions</h3>\n" +
         canvas("chart-top-exceptions", "applications with most exceptions");
    s += std::string("<h3>Machine exceptions over time</h3>\n<p class=\"note\">Per ") +
         (data_.hourlyBuckets ? "hour" : "day") + ".</p>\n";
    // Buckets exist only where scores do, so this depends on the scored cycles and not on whether
    // there were exceptions.
    if (data_.buckets.empty()) return s + "<p>No cycles recorded in the range.</p>\n";
    return s + canvas("chart-system-exceptions", "machine exceptions over time by type");
}

// Writes one section per application with its exceptions, diagnostics and runs.
std::string ReportPage::appSections() const {
    std::string s = "<h2>Applications</h2>\n";
    if (data_.apps.empty()) return s + "<p>None used in the range.</p>\n";
    for (size_t i = 0; i < data_.apps.size(); ++i) {
        const auto& app = data_.apps[i];
        // The index ties this section to the script, which counts through the JSON list of
        // applications and builds the same ids. Both come from the same vector, so neither side
        // may filter or sort it alone.
        const std::string prefix = "app-" + std::to_string(i);
        s += "<section id=\"" + prefix + "\">\n<h3>" + escapeMarkup(appTitle(app.name, app.id)) + " <small>(" +
             escapeMarkup(app.id) + ")</small></h3>\n";
        s += "<p>" + std::to_string(app.cycles) + " cycles = " + durationText(app.cycles * data_.periodSeconds) +
             "; exceptions: " + std::to_string(app.exceptions[0]) + " processor, " + std::to_string(app.exceptions[1]) +
             " memory, " + std::to_string(app.exceptions[2]) + " input/output.</p>\n";
        // chartData() puts null in place of the counts under the same condition, and the script
        // then does not ask for this canvas.
        if (!app.perBucket.empty())
            s += canvas("chart-" + prefix + "-exceptions", "exceptions over time of " + app.name);
        s += "<p class=\"note\">Diagnostics: processor % and memory % of the machine, input/output MiB per "
             "measuring window, one sample per cycle";
        if (groupSize(app.samples.size()) > 1)
            s += " (each point the mean of " + std::to_string(groupSize(app.samples.size())) + " samples)";
        s += ".</p>\n" + canvas("chart-" + prefix + "-samples", "diagnostics of " + app.name);
        s += "<table class=\"runs\">" + headerRow({"Run started", "Last seen", "Length"});
        // With 250 runs this is 150, so the rows 150 to 249 are shown. They are the latest because
        // the collector has sorted the runs by their start.
        const size_t first = app.runs.size() > kRunsShown ? app.runs.size() - kRunsShown : 0;
        for (size_t r = first; r < app.runs.size(); ++r) {
            const auto& run = app.runs[r];
            s += "<tr>" + cell(localTime(run.start)) + cell(localTime(run.end)) +
                 cell(durationText((run.end - run.start) / 1000)) + "</tr>\n";
        }
        s += "</table>\n";
        if (first > 0)
            s += "<p class=\"note\">The last " + std::to_string(kRunsShown) + " of " + std::to_string(app.runs.size()) +
                 " runs.</p>\n";
        s += "</section>\n";
    }
    return s;
}

// Lists catalogued applications without usage in the range. The last column matters for reading
// it: the use of an application that is not watched is not recorded, so its place in this list
// does not show that nobody used it.
std::string ReportPage::unusedSection() const {
    std::string s = "<h2>Installed, not used</h2>\n";
    s += "<p class=\"note\">Catalogued applications (" + std::to_string(data_.catalogued) +
         " in the catalogue) with no usage in the range. Only watched applications (those the threshold "
         "configuration has limits for) have their use recorded.</p>\n";
    if (data_.unused.empty()) return s + "<p>None.</p>\n";
    s += "<table id=\"unused\">" +
         headerRow({"Application", "Identifier", "Version", "Publisher", "Installed in", "Watched"});
    for (const auto& app : data_.unused)
        s += "<tr>" + cell(app.name) + cell(app.id) + cell(app.version) + cell(app.publisher) +
             cell(app.installLocation) + cell(app.watched ? "yes" : "no: use not recorded") + "</tr>\n";
    return s + "</table>\n";
}

// Packs the numbers behind the charts into one JSON object whose keys are those the script reads.
// Usage stays in cycles, with the period and the unit beside it; the script does the conversion
// and can then show both the time and the exact cycles in a tooltip.
std::string ReportPage::chartData() const {
    json doc;
    doc["period"] = data_.periodSeconds;
    doc["types"] = json::array();
    for (const char* name : kExceptionTypeNames) doc["types"].push_back(name);

    // The JSON library reads a braced list of pairs that each begin with a string as an object,
    // not as an array of arrays.
    json scores = {{"labels", json::array()}, {"score", json::array()}, {"warn", json::array()}};
    const size_t scoreGroup = groupSize(data_.scores.size());
    for (size_t i = 0; i < data_.scores.size(); i += scoreGroup) {
        // The last group can be smaller; dividing by its real size keeps its mean right.
        const size_t end = std::min(i + scoreGroup, data_.scores.size());
        int64_t sum = 0;
        bool warn = false;
        for (size_t k = i; k < end; ++k) {
            sum += data_.scores[k].score;
            warn = warn || data_.scores[k].warn;
        }
        const int64_t mean = sum / static_cast<int64_t>(end - i);
        // A group is labelled with the time of its first cycle.
        scores["labels"].push_back(localTime(data_.scores[i].timestamp));
        scores["score"].push_back(mean);
        // A null leaves a gap in the chart, so a triangle appears only where some cycle of the
        // group had an exception, at the height of the group's mean.
        scores["warn"].push_back(warn ? json(mean) : json(nullptr));
    }
    doc["scores"] = std::move(scores);

    // One unit for the whole chart, chosen by the largest day, so that the bars of different days
    // can be compared.
    const TimeUnit unit = usageUnit(data_);
    json usage = {{"unit", unit.name}, {"unitSeconds", unit.seconds}, {"days", json::array()}, {"apps", json::array()}};
    for (int64_t day : data_.days) usage["days"].push_back(localDate(day));
    for (const auto& app : data_.apps)
        usage["apps"].push_back({{"name", appTitle(app.name, app.id)}, {"cycles", app.cyclesPerDay}});
    doc["usage"] = std::move(usage);

    json top = {{"names", json::array()}, {"cycles", json::array()}};
    // The applications are already sorted by usage, so the first ten are the most used.
    for (size_t i = 0; i < data_.apps.size() && i < kTopShown; ++i) {
        top["names"].push_back(appTitle(data_.apps[i].name, data_.apps[i].id));
        top["cycles"].push_back(data_.apps[i].cycles);
    }
    doc["topUsage"] = std::move(top);

    // Pointers into data_.apps: they allow another order without copying the samples and runs, and
    // without disturbing the order that the section ids rely on.
    std::vector<const ReportApp*> byExceptions;
    for (const auto& app : data_.apps)
        if (app.exceptionTotal() > 0) byExceptions.push_back(&app);
    // Being stable, the sort leaves applications with the same number of exceptions in order of
    // usage.
    std::stable_sort(byExceptions.begin(), byExceptions.end(),
                     [](const ReportApp* a, const ReportApp* b) { return a->exceptionTotal() > b->exceptionTotal(); });
    if (byExceptions.size() > kTopShown) byExceptions.resize(kTopShown);
    json names = json::array();
    std::vector<TypeCounts> counts;
    for (const ReportApp* app : byExceptions) {
        names.push_back(appTitle(app->name, app->id));
        counts.push_back(app->exceptions);
    }
    // Here the rows given to typeArrays are applications instead of buckets, so position i of each
    // list belongs to name i.
    doc["topExceptions"] = {{"names", std::move(names)}, {"counts", typeArrays(counts)}};

    json labels = json::array();
    // Hourly buckets need the time of day in the label; for daily ones the date is enough. The
    // labels serve the machine's chart and those of the applications alike.
    for (int64_t at : data_.buckets) labels.push_back(data_.hourlyBuckets ? localMinute(at) : localDate(at));
    doc["bucketLabels"] = std::move(labels);
    doc["systemExceptions"] = typeArrays(data_.systemPerBucket);

    json apps = json::array();
    for (const auto& app : data_.apps) {
        json samples = {
            {"labels", json::array()}, {"cpu", json::array()}, {"memory", json::array()}, {"io", json::array()}};
        // Worked out for each application on its own: one with 4000 samples is averaged in threes
        // while another with 200 keeps its single values.
        const size_t group = groupSize(app.samples.size());
        for (size_t i = 0; i < app.samples.size(); i += group) {
            const size_t end = std::min(i + group, app.samples.size());
            int64_t cpu = 0, memory = 0, io = 0;
            for (size_t k = i; k < end; ++k) {
                cpu += app.samples[k].cpu;
                memory += app.samples[k].memory;
                io += app.samples[k].io;
            }
            const auto n = static_cast<int64_t>(end - i);
            samples["labels"].push_back(localTime(app.samples[i].timestamp));
            // Whole-number means, like the scores; a mean below 1 is shown as 0.
            samples["cpu"].push_back(cpu / n);
            samples["memory"].push_back(memory / n);
            samples["io"].push_back(io / n);
        }
        apps.push_back({{"samples", std::move(samples)},
                        {"exceptions", app.perBucket.empty() ? json(nullptr) : typeArrays(app.perBucket)}});
    }
    doc["apps"] = std::move(apps);
    // Bytes that are not valid UTF-8, which a name could contain, become the replacement
    // character. By default the library would throw on them, and one odd name would cost the whole
    // report.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace lxsuite::tool
