/*
 * Fills a ReportData from one query session, step by step, where later steps read what earlier
 * ones stored. The applications with usage decide which exceptions, samples and runs are asked
 * for, and the scores set the stretch of time that is cut into buckets. The session gives usage as
 * sums from a start onwards, so a range or a single day is the difference of two sums. Arrays
 * handed out by the session are adopted here and their contents copied into plain structs.
 */
#include "report_collector.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "platform/time.h"
#include "query_access.h"
#include "query_range.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

constexpr int64_t kHourMs = 3'600'000;

// One application's sum from some start onwards; the session's duration is taken as a number of
// sampling cycles.
struct Usage {
    std::string name;
    int64_t cycles = 0;
};
using UsageMap = std::map<std::string, Usage>;

// Usage of every catalogued application on the days starting at or after `since`.
UsageMap usageSince(lxappaware::PerformanceEx& session, int64_t since) {
    UsageMap usage;
    auto array = adopt(session.getAppUsageTimes(since));
    for (int32_t i = 0; i < array->getCount(); ++i) {
        auto* item = array->getItem(static_cast<uint32_t>(i));
        // Texts are copied here, so the map outlives the array. A second item with the same id
        // would replace the first, not add to it.
        usage[textOf(item->getAppId())] = Usage{textOf(item->getDisplayName()), item->getDuration()};
    }
    return usage;
}

// An application missing from a sum has no usage from that start on, so it counts as 0 in the
// subtractions.
int64_t cyclesOf(const UsageMap& usage, const std::string& id) {
    auto it = usage.find(id);
    return it == usage.end() ? 0 : it->second.cycles;
}

int64_t totalOf(const UsageMap& usage) {
    int64_t total = 0;
    for (const auto& [id, u] : usage) total += u.cycles;
    return total;
}

// The start of the next local day (or hour) after `at`'s.
int64_t bucketAfter(int64_t at, bool hourly) {
    // Division rounds towards zero, so a negative time inside an hour needs one hour taken off:
    // 5,400,000 gives 7,200,000, and -1,800,000 gives 0 instead of 3,600,000.
    if (hourly) return (at / kHourMs + 1) * kHourMs - (at < 0 && at % kHourMs ? kHourMs : 0);
    std::time_t seconds = static_cast<std::time_t>(at / 1000);
    std::tm tm{};
    if (!localCalendarTime(seconds, tm)) return at + kDayMs;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_mday += 1;
    // Lets mktime work out whether daylight saving time applies on the new day, so a local day of
    // 23 or 25 hours ends at its real midnight.
    tm.tm_isdst = -1;
    const std::time_t next = ::mktime(&tm);
    // The result has to lie after `at`, or the bucket loop in collectExceptions would stop early;
    // a plain 24 hours stands in when the calendar gives nothing later.
    return next == -1 || static_cast<int64_t>(next) * 1000 <= at ? at + kDayMs : static_cast<int64_t>(next) * 1000;
}

}  // namespace

// `end` cannot be kNoEnd: collectUsage walks up to it in steps of one day, and the queries take
// the length end - start.
ReportData ReportCollector::collect(const std::string& user, int64_t start, int64_t end) {
    ReportData data;
    data.user = user;
    data.start = start;
    data.end = end;
    data.generatedAt = nowMs();
    data.periodSeconds = sources_.periodSeconds;
    data.windowSeconds = sources_.windowSeconds;
    data.configLoaded = sources_.configLoaded;
    // The order matters. collectUsage fills the applications that the three steps after it go
    // through, and collectExceptions also needs the sorted scores.
    collectScores(data);
    collectUsage(data);
    collectExceptions(data);
    collectApps(data);
    collectUnused(data);
    return data;
}

void ReportCollector::collectScores(ReportData& data) {
    auto scores = adopt(sources_.session->getSystemScoresInRange(data.start, data.end - data.start));
    for (int32_t i = 0; i < scores->getCount(); ++i) {
        auto* s = scores->getItem(static_cast<uint32_t>(i));
        data.scores.push_back(ReportScore{s->getTimestamp(), s->getScore(), s->getWarn() != 0});
    }
    // collectExceptions takes the first and last element as the scored time, and the page averages
    // neighbouring scores, so both need them in time order.
    std::stable_sort(data.scores.begin(), data.scores.end(),
                     [](const ReportScore& a, const ReportScore& b) { return a.timestamp < b.timestamp; });
}

// The history sums usage per day from a start; a day's usage is the
// difference between the sums from its start and from the next day's.
void ReportCollector::collectUsage(ReportData& data) {
    auto& session = *sources_.session;
    // Both sums run on past the range, so subtracting the one from its end leaves the range alone:
    // 12 cycles from the start and 5 from the end make 7.
    const UsageMap atEnd = usageSince(session, data.end);
    const UsageMap fromStart = usageSince(session, data.start);
    for (const auto& [id, usage] : fromStart) {
        const int64_t cycles = usage.cycles - cyclesOf(atEnd, id);
        if (cycles <= 0) continue;
        ReportApp app;
        app.id = id;
        app.name = usage.name;
        app.cycles = cycles;
        data.apps.push_back(std::move(app));
    }
    // The page's chart of most used applications takes the first entries as they stand and relies
    // on this order.
    std::stable_sort(data.apps.begin(), data.apps.end(),
                     [](const ReportApp& a, const ReportApp& b) { return a.cycles > b.cycles; });
    if (data.apps.empty()) return;

    // Day starts as the monitor stamps them, within the range.
    int64_t first = lxappaware::platform::dayStartMillis(data.start);
    while (first < data.start) first += kDayMs;
    while (first - kDayMs >= data.start) first -= kDayMs;
    std::vector<int64_t> days;
    for (int64_t day = first; day < data.end; day += kDayMs) days.push_back(day);

    // From the last day back to the first with usage: the days before it add nothing.
    const int64_t total = totalOf(fromStart) - totalOf(atEnd);
    // Example with 0, 5 and 2 cycles on three days and none after the range: the sums from the
    // last day back are 2 and 7. 7 reaches the total, so the first day is never asked for, and the
    // reversed sums 7 and 2 give 5 and 2 cycles.
    std::vector<UsageMap> sums;  // sums[k]: from days[days.size() - 1 - k]
    size_t firstUsed = days.size();
    for (size_t k = days.size(); k-- > 0;) {
        sums.push_back(usageSince(session, days[k]));
        firstUsed = k;
        if (totalOf(sums.back()) - totalOf(atEnd) >= total) break;
    }
    std::reverse(sums.begin(), sums.end());  // sums[j]: from days[firstUsed + j]
    for (auto& app : data.apps) {
        app.cyclesPerDay.clear();
        for (size_t j = 0; j < sums.size(); ++j) {
            const int64_t from = cyclesOf(sums[j], app.id);
            // The last day has no following sum in the list; what comes after the range is
            // subtracted instead.
            const int64_t next = j + 1 < sums.size() ? cyclesOf(sums[j + 1], app.id) : cyclesOf(atEnd, app.id);
            app.cyclesPerDay.push_back(from - next);
        }
    }
    data.days.assign(days.begin() + static_cast<std::ptrdiff_t>(firstUsed), days.end());
    // Trailing days without usage say nothing either.
    size_t lastUsed = 0;
    for (size_t j = 0; j < data.days.size(); ++j)
        for (const auto& app : data.apps)
            if (app.cyclesPerDay[j] > 0) lastUsed = j + 1;
    // The days and each application's cyclesPerDay are cut together, since the page and the CSV
    // files use one index for both.
    data.days.resize(lastUsed);
    for (auto& app : data.apps) app.cyclesPerDay.resize(lastUsed);
}

void ReportCollector::collectExceptions(ReportData& data) {
    auto& session = *sources_.session;
    auto typeCounts = [](lxappaware::SystemExceptionArray& array) {
        TypeCounts counts{};
        for (int32_t i = 0; i < array.getCount(); ++i) {
            auto* item = array.getItem(static_cast<uint32_t>(i));
            const int32_t type = item->getExceptionType();
            // Types start at 1 and the array at 0; a type outside 1 to 3 has no place in it and is
            // passed over.
            if (type >= 1 && type <= kExceptionTypes) counts[static_cast<size_t>(type - 1)] = item->getExceptionCount();
        }
        return counts;
    };
    const int64_t span = data.end - data.start;
    data.systemExceptions = typeCounts(*adopt(session.getSystemExceptionsInRange(data.start, span)));
    data.appExceptionTotal = session.getAppExceptionCountInRange(data.start, span);
    for (auto& app : data.apps)
        for (int type = 1; type <= kExceptionTypes; ++type)
            app.exceptions[static_cast<size_t>(type - 1)] =
                session.getAppExceptionTypeCount(app.id.c_str(), type, data.start, span);

    // Exceptions belong to cycles, and every cycle stores a score: the
    // buckets span the scored time only.
    if (data.scores.empty()) return;
    const int64_t firstScore = data.scores.front().timestamp;
    const int64_t lastScore = data.scores.back().timestamp;
    // Two days of scores or less give at most about 49 hourly buckets; a longer history is cut by
    // local day.
    data.hourlyBuckets = lastScore - firstScore <= 2 * kDayMs;
    const bool anyAppExceptions =
        std::any_of(data.apps.begin(), data.apps.end(), [](const ReportApp& a) { return a.exceptionTotal() > 0; });
    // The first bucket starts at the first score, not on the hour: scores from 10:20 on give 10:20
    // to 11:00, then 11:00 to 12:00.
    for (int64_t at = firstScore; at <= lastScore;) {
        const int64_t next = std::min(bucketAfter(at, data.hourlyBuckets), data.end);
        // Clipping to the end of the range can leave no time to cover, and going on would then
        // repeat the same bucket for ever.
        if (next <= at) break;
        data.buckets.push_back(at);
        data.bucketEnds.push_back(next);
        data.systemPerBucket.push_back(typeCounts(*adopt(session.getSystemExceptionsInRange(at, next - at))));
        // One count for the whole bucket saves three queries per application where no application
        // had an exception.
        const bool appsHere = anyAppExceptions && session.getAppExceptionCountInRange(at, next - at) > 0;
        for (auto& app : data.apps) {
            if (app.exceptionTotal() == 0) continue;
            TypeCounts counts{};
            if (appsHere)
                for (int type = 1; type <= kExceptionTypes; ++type)
                    counts[static_cast<size_t>(type - 1)] =
                        session.getAppExceptionTypeCount(app.id.c_str(), type, at, next - at);
            // Pushed for quiet buckets too, so that perBucket is either empty or exactly as long
            // as the list of buckets.
            app.perBucket.push_back(counts);
        }
        at = next;
    }
}

void ReportCollector::collectApps(ReportData& data) {
    auto& session = *sources_.session;
    const int64_t span = data.end - data.start;
    for (auto& app : data.apps) {
        // The samples' range is closed: stop one millisecond short of the end.
        auto samples = adopt(session.getAppDiagnostics(app.id.c_str(), data.start, span - 1));
        for (int32_t i = 0; i < samples->getCount(); ++i) {
            auto* s = samples->getItem(static_cast<uint32_t>(i));
            app.samples.push_back(ReportSample{s->getTimestamp(), s->getCpu(), s->getMemory(), s->getIo()});
        }
        auto runs = adopt(session.getProcRunData(app.id.c_str(), data.start, span));
        for (int32_t i = 0; i < runs->getCount(); ++i) {
            auto* r = runs->getItem(static_cast<uint32_t>(i));
            app.runs.push_back(ReportRun{r->getCreateTime(), r->getEndTime()});
        }
        // The page shows only the last runs of a long list, which are the latest ones only in this
        // order.
        std::stable_sort(app.runs.begin(), app.runs.end(),
                         [](const ReportRun& a, const ReportRun& b) { return a.start < b.start; });
    }
}

void ReportCollector::collectUnused(ReportData& data) {
    auto* catalogue = sources_.catalogue;
    if (!catalogue) return;
    const int32_t count = catalogue->count();
    data.catalogued = count;
    for (int32_t i = 0; i < count; ++i) {
        // Borrowed: held for as long as we read its texts.
        const LX::RefPtr<lxsuite::IApplication> app(catalogue->at(i));
        if (!app) continue;
        const std::string id = textOf(app->appId());
        // Compared by id with the applications that have usage in the range, so this step has to
        // follow collectUsage.
        if (std::any_of(data.apps.begin(), data.apps.end(), [&](const ReportApp& used) { return used.id == id; }))
            continue;
        data.unused.push_back(UnusedApp{id, textOf(app->displayName()), textOf(app->version()),
                                        textOf(app->publisher()), textOf(app->installLocation()),
                                        sources_.watched.count(id) > 0});
    }
    std::stable_sort(data.unused.begin(), data.unused.end(),
                     [](const UnusedApp& a, const UnusedApp& b) { return a.name < b.name; });
}

}  // namespace lxsuite::tool
