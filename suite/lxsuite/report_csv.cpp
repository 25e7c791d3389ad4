/*
 * Turns a finished ReportData into seven CSV texts and writes them into one folder. files() builds
 * all the tables in memory, going through the applications once and feeding several tables side by
 * side; write() then stores them one after another. A small line builder places the commas and
 * line ends, and texts pass through csvField while numbers go in as they are. Instants appear
 * twice, as milliseconds for calculation and as local time for reading.
 */
#include "report_csv.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "file_output.h"
#include "query_range.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

// A line of fields; numbers pass through csvField unchanged.
class Lines {
public:
    explicit Lines(std::initializer_list<const char*> header) {
        bool first = true;
        for (const char* name : header) {
            text_ += first ? "" : ",";
            text_ += name;
            first = false;
        }
        text_ += "\r\n";
    }
    // Only texts go through csvField. A negative number would get an apostrophe there and stop
    // being a number to a spreadsheet.
    Lines& text(const std::string& value) { return add(csvField(value)); }
    Lines& number(int64_t value) { return add(std::to_string(value)); }
    // Fills two columns, so each use needs two names in the header.
    Lines& time(int64_t ms) { return number(ms).text(localTime(ms)); }
    // Has to close each record: it also resets open_, without which the next record would begin
    // with a comma.
    void end() {
        text_ += "\r\n";
        open_ = false;
    }
    // Moves the text out, so it is the last call on a table.
    std::string take() { return std::move(text_); }

private:
    Lines& add(const std::string& field) {
        if (open_) text_ += ",";
        text_ += field;
        open_ = true;
        return *this;
    }
    std::string text_;
    bool open_ = false;
};

}  // namespace

// The apostrophe goes in before the quoting, so it ends up inside the quotes: =1,2 becomes
// "'=1,2". A quote within a quoted field is doubled: a"b becomes "a""b".
std::string csvField(const std::string& text) {
    std::string value = text;
    if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@'))
        value.insert(value.begin(), '\'');
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<ReportCsv::File> ReportCsv::files() const {
    const int64_t period = data_.periodSeconds;
    Lines scores({"timestamp_ms", "time", "score", "warn"});
    for (const auto& s : data_.scores) {
        scores.time(s.timestamp).number(s.score).number(s.warn ? 1 : 0);
        scores.end();
    }
    Lines usage({"app_id", "name", "cycles", "period_s", "seconds"});
    Lines perDay({"day_ms", "day", "app_id", "name", "cycles", "period_s", "seconds"});
    Lines samples({"app_id", "timestamp_ms", "time", "cpu_percent", "memory_percent", "io_mib"});
    Lines runs({"app_id", "started_ms", "started", "last_seen_ms", "last_seen", "seconds"});
    Lines exceptions({"start_ms", "start", "end_ms", "end", "subject", "type", "type_name", "count"});
    // The machine gets a row for each bucket and type, zeros included, so its series has no gaps;
    // the applications' rows further down leave zeros out.
    for (size_t b = 0; b < data_.buckets.size(); ++b)
        for (size_t t = 0; t < kExceptionTypes; ++t) {
            exceptions.time(data_.buckets[b]).time(data_.bucketEnds[b]).text("system");
            exceptions.number(static_cast<int64_t>(t + 1)).text(kExceptionTypeNames[t]);
            exceptions.number(data_.systemPerBucket[b][t]);
            exceptions.end();
        }
    for (const auto& app : data_.apps) {
        // Seconds are cycles times the period: 5 cycles of 60 s are 300. The period is written
        // alongside so that the product can be followed.
        usage.text(app.id).text(app.name).number(app.cycles).number(period).number(app.cycles * period);
        usage.end();
        for (size_t d = 0; d < data_.days.size(); ++d) {
            if (app.cyclesPerDay[d] == 0) continue;
            // The first ten characters of the local time are its date; the "?" of a time that
            // cannot be shown is shorter and stays whole.
            perDay.number(data_.days[d]).text(localTime(data_.days[d]).substr(0, 10)).text(app.id).text(app.name);
            perDay.number(app.cyclesPerDay[d]).number(period).number(app.cyclesPerDay[d] * period);
            perDay.end();
        }
        for (const auto& s : app.samples) {
            samples.text(app.id).time(s.timestamp).number(s.cpu).number(s.memory).number(s.io);
            samples.end();
        }
        for (const auto& r : app.runs) {
            runs.text(app.id).time(r.start).time(r.end).number((r.end - r.start) / 1000);
            runs.end();
        }
        // perBucket is empty for an application without exceptions, so its own size bounds the
        // loop; otherwise its index fits the bucket lists too.
        for (size_t b = 0; b < app.perBucket.size(); ++b)
            for (size_t t = 0; t < kExceptionTypes; ++t) {
                if (app.perBucket[b][t] == 0) continue;
                exceptions.time(data_.buckets[b]).time(data_.bucketEnds[b]).text(app.id);
                exceptions.number(static_cast<int64_t>(t + 1)).text(kExceptionTypeNames[t]);
                exceptions.number(app.perBucket[b][t]);
                exceptions.end();
            }
    }
    Lines unused({"app_id", "name", "version", "publisher", "install_location", "watched"});
    for (const auto& app : data_.unused) {
        unused.text(app.id).text(app.name).text(app.version).text(app.publisher).text(app.installLocation);
        unused.number(app.watched ? 1 : 0);
        unused.end();
    }
    return {{"scores.csv", scores.take()},        {"usage.csv", usage.take()},
            {"usage_per_day.csv", perDay.take()}, {"exceptions.csv", exceptions.take()},
            {"diagnostics.csv", samples.take()},  {"runs.csv", runs.take()},
            {"not_used.csv", unused.take()}};
}

// files() always gives seven entries, so an empty result can only mean failure. Files written
// before the failing one stay in the folder.
std::vector<std::string> ReportCsv::write(const std::string& folder, std::string& error) const {
    if (!createOwnerFolder(folder, error)) return {};
    std::vector<std::string> written;
    for (const auto& file : files()) {
        const std::string path = folder + "/" + file.name;
        // Mode 0600: only the owner may read or write the report's files.
        if (!writeFileAtomically(path, file.text, 0600, error)) return {};
        written.push_back(path);
    }
    return written;
}

}  // namespace lxsuite::tool
