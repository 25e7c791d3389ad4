#include "query/aware_performance.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "platform/text.h"
#include "query/lx_array.h"
#include "query/result_builders.h"

namespace lxappaware {

namespace {

constexpr size_t kTopUsageLimit = 7;
constexpr size_t kTopExceptionLimit = 4;
constexpr size_t kNoLimit = 0;

template <class Value>
using Entries = std::vector<std::pair<std::string, Value>>;

// Largest value first; equal values keep their key order.
template <class Value>
Entries<Value> largestFirst(const std::map<std::string, Value>& totals) {
    Entries<Value> entries(totals.begin(), totals.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return entries;
}

struct CatalogueNames {
    std::string icon;
    std::string name;
};

CatalogueNames namesOf(lxsuite::IApplication& app) {
    CatalogueNames names;
    if (const char16_t* icon = app.displayIcon()) names.icon = platform::utf16ToUtf8(icon);
    if (const char* name = app.displayName()) names.name = name;
    return names;
}

// Appends a record for each entry the catalogue knows, in entry order, until
// `limit` records are there (0: no limit). Unknown identifiers take no place.
template <class Array, class Value, class MakeRecord>
Array* nameInCatalogue(lxsuite::ILocalAppCenter* catalogue, const Entries<Value>& entries, size_t limit,
                       MakeRecord makeRecord) {
    auto array = std::make_unique<Array>();
    if (!catalogue) return array.release();
    for (const auto& [id, value] : entries) {
        LX::RefPtr<lxsuite::IApplication> app(catalogue->findById(id.c_str()));
        if (!app) continue;
        array->append(makeRecord(id, namesOf(*app), value));
        if (limit != kNoLimit && static_cast<size_t>(array->getCount()) >= limit) break;
    }
    return array.release();
}

AppUsageTimeArray* usageRecords(host::HostServices& services, const std::map<std::string, int64_t>& sums,
                                size_t limit) {
    return nameInCatalogue<LX::LXAppUsageTimeArray>(
        services.localAppCenter(), largestFirst(sums), limit,
        [&services](const std::string& id, CatalogueNames names, int64_t sum) {
            return std::make_unique<LX::LXAppUsageTime>(services, id, std::move(names.icon), std::move(names.name),
                                                        sum);
        });
}

}  // namespace

AwarePerformance::AwarePerformance(std::unique_ptr<AppAwareDB> database, host::HostServices& services)
    : database_(std::move(database)), services_(services) {}

SystemScoreArray* AwarePerformance::getSystemScores(int64_t since) {
    return makeScoreArray(database_->systemScoresSince(since));
}

int32_t AwarePerformance::getAppExceptionCount(int32_t days) {
    return sumOfCounts(database_->appExceptionCountsForDays(days));
}

SystemExceptionArray* AwarePerformance::getSystemExceptions(int32_t days) {
    return makeSystemExceptionArray(database_->systemExceptionCountsForDays(days));
}

AppUsageTimeArray* AwarePerformance::getTopAppUsageTimes(int32_t days) {
    return usageRecords(services_, database_->usageTimeByAppForDays(days), kTopUsageLimit);
}

AppUsageTimeArray* AwarePerformance::getAppUsageTimes(int64_t since) {
    return usageRecords(services_, database_->usageTimeByAppSince(since), kNoLimit);
}

AppExceptionArray* AwarePerformance::getTopAppExceptions(int32_t days) {
    return nameInCatalogue<LX::LXAppExceptionArray>(
        services_.localAppCenter(), largestFirst(database_->appExceptionCountsForDays(days)), kTopExceptionLimit,
        [](const std::string& id, CatalogueNames names, int32_t count) {
            return std::make_unique<LX::LXAppException>(id, std::move(names.icon), std::move(names.name), count);
        });
}

}  // namespace lxappaware
