// What a report shows: the history of one user over one range, as read
// through the query interface, with the catalogue's applications and the
// configured sampling period that give it meaning.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lxsuite::tool {

// Exception types as the monitor stores them: index 0 is type 1.
constexpr int kExceptionTypes = 3;
constexpr const char* kExceptionTypeNames[kExceptionTypes] = {"processor", "memory", "input/output"};
using TypeCounts = std::array<int64_t, kExceptionTypes>;

struct ReportScore {
    int64_t timestamp = 0;
    int32_t score = 0;  // 0 to 100, higher is a more loaded machine
    bool warn = false;  // the cycle recorded at least one exception
};

struct ReportSample {
    int64_t timestamp = 0;
    int32_t cpu = 0;     // % of the machine's processor time in the window
    int64_t memory = 0;  // % of physical memory
    int64_t io = 0;      // MiB in the window
};

struct ReportRun {
    int64_t start = 0;
    int64_t end = 0;
};

struct ReportApp {
    std::string id;
    std::string name;  // the catalogue's display name
    int64_t cycles = 0;
    std::vector<int64_t> cyclesPerDay;  // one per ReportData::days
    TypeCounts exceptions{};            // in the range
    std::vector<TypeCounts> perBucket;  // one per ReportData::buckets; empty without exceptions
    std::vector<ReportSample> samples;  // stored order
    std::vector<ReportRun> runs;        // overlapping the range
    int64_t exceptionTotal() const { return exceptions[0] + exceptions[1] + exceptions[2]; }
};

struct UnusedApp {
    std::string id;
    std::string name;
    std::string version;
    std::string publisher;
    std::string installLocation;
    bool watched = false;  // the configuration has limits for it
};

struct ReportData {
    std::string user;
    int64_t start = 0;  // the range [start, end)
    int64_t end = 0;
    int64_t generatedAt = 0;
    int64_t periodSeconds = 60;  // one cycle: the configured Frequency
    int64_t windowSeconds = 1;   // the measuring window inside it
    bool configLoaded = false;

    std::vector<ReportScore> scores;
    // Usage is kept per day: the starts of the days with usage, first to last.
    std::vector<int64_t> days;
    // Exceptions over time: [buckets[i], buckets[i] + its length), clipped
    // to the range; an hour each for short histories, else a local day.
    std::vector<int64_t> buckets;
    std::vector<int64_t> bucketEnds;
    bool hourlyBuckets = true;
    std::vector<TypeCounts> systemPerBucket;
    TypeCounts systemExceptions{};
    int64_t appExceptionTotal = 0;  // of every application, catalogued or not

    std::vector<ReportApp> apps;  // with usage in the range, most used first
    std::vector<UnusedApp> unused;
    int64_t catalogued = 0;
};

}  // namespace lxsuite::tool
