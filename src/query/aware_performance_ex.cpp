#include "query/aware_performance_ex.h"

#include <string>
#include "platform/text.h"
#include "query/lx_array.h"
#include "query/result_builders.h"

namespace lxappaware {

namespace {

// A null identifier matches no stored application.
std::string idText(const char* appId) { return appId ? std::string(appId) : std::string(); }

}  // namespace

AwarePerformanceEx::AwarePerformanceEx(std::unique_ptr<AppAwareDB> database, host::HostServices& services)
    : inner_(std::move(database), services) {}

// The six operations of the plain session go through its interface.
SystemScoreArray* AwarePerformanceEx::getSystemScores(int64_t since) {
    return static_cast<Performance&>(inner_).getSystemScores(since);
}
int32_t AwarePerformanceEx::getAppExceptionCount(int32_t days) {
    return static_cast<Performance&>(inner_).getAppExceptionCount(days);
}
SystemExceptionArray* AwarePerformanceEx::getSystemExceptions(int32_t days) {
    return static_cast<Performance&>(inner_).getSystemExceptions(days);
}
AppUsageTimeArray* AwarePerformanceEx::getTopAppUsageTimes(int32_t days) {
    return static_cast<Performance&>(inner_).getTopAppUsageTimes(days);
}
AppUsageTimeArray* AwarePerformanceEx::getAppUsageTimes(int64_t since) {
    return static_cast<Performance&>(inner_).getAppUsageTimes(since);
}
AppExceptionArray* AwarePerformanceEx::getTopAppExceptions(int32_t days) {
    return static_cast<Performance&>(inner_).getTopAppExceptions(days);
}

SystemScoreArray* AwarePerformanceEx::getSystemScoresInRange(int64_t start, int64_t span) {
    return makeScoreArray(inner_.database().systemScoresIn(start, span));
}

int32_t AwarePerformanceEx::getAppExceptionTypeCount(const char* appId, int32_t exceptionType, int64_t start,
                                                     int64_t span) {
    return inner_.database().appExceptionCount(idText(appId), exceptionType, start, span);
}

int32_t AwarePerformanceEx::getAppExceptionCountInRange(int64_t start, int64_t span) {
    return sumOfCounts(inner_.database().appExceptionCountsIn(start, span));
}

SystemExceptionArray* AwarePerformanceEx::getSystemExceptionsInRange(int64_t start, int64_t span) {
    return makeSystemExceptionArray(inner_.database().systemExceptionCountsIn(start, span));
}

AppUsageTime* AwarePerformanceEx::getAppUsageTime(const char* appId) {
    const std::string id = idText(appId);
    const int64_t sum = inner_.database().totalUsageTime(id);

    LX::RefPtr<lxsuite::IApplication> app;
    if (auto* catalogue = inner_.services().localAppCenterEx())
        app = LX::RefPtr<lxsuite::IApplication>(catalogue->findById(id.c_str()));
    std::string icon;
    std::string name;
    if (app) {
        if (const char16_t* text = app->displayIcon()) icon = platform::utf16ToUtf8(text);
        if (const char* text = app->displayName()) name = text;
    }
    auto record = std::make_unique<LX::LXAppUsageTime>(inner_.services(), id, std::move(icon), std::move(name), sum,
                                                       std::move(app));
    record->measureFootprint();
    return record.release();
}

AppDiagnosticArray* AwarePerformanceEx::getAppDiagnostics(const char* appId, int64_t start, int64_t span) {
    const auto rows = inner_.database().appRecordsIn(idText(appId), start, span);
    auto array = std::make_unique<LX::LXAppDiagnosticArray>();
    for (const auto& row : rows) array->append(std::make_unique<LX::LXAppDiagnostic>(row));
    return array.release();
}

ProcRunDataArray* AwarePerformanceEx::getProcRunData(const char* appId, int64_t start, int64_t span) {
    const auto rows = inner_.database().procRunsOverlapping(idText(appId), start, span);
    auto array = std::make_unique<LX::LXProcRunDataArray>();
    for (const auto& row : rows) array->append(std::make_unique<LX::LXProcRunData>(row));
    return array.release();
}

}  // namespace lxappaware
