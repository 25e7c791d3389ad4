// The extended query session: the six operations of its inner session, plus
// range and per-application operations on the same database.
#pragma once
#include <memory>
#include <lxappaware/query.h>
#include "query/aware_performance.h"
#include "query/ref_object.h"

namespace lxappaware {

class AwarePerformanceEx final : public LX::RefObject<AwarePerformanceEx, PerformanceEx> {
public:
    // As AwarePerformance.
    explicit AwarePerformanceEx(std::unique_ptr<AppAwareDB> database,
                                host::HostServices& services = host::HostServices::standard());

    SystemScoreArray* getSystemScores(int64_t since) override;
    int32_t getAppExceptionCount(int32_t days) override;
    SystemExceptionArray* getSystemExceptions(int32_t days) override;
    AppUsageTimeArray* getTopAppUsageTimes(int32_t days) override;
    AppUsageTimeArray* getAppUsageTimes(int64_t since) override;
    AppExceptionArray* getTopAppExceptions(int32_t days) override;

    SystemScoreArray* getSystemScoresInRange(int64_t start, int64_t span) override;
    int32_t getAppExceptionTypeCount(const char* appId, int32_t exceptionType, int64_t start, int64_t span) override;
    int32_t getAppExceptionCountInRange(int64_t start, int64_t span) override;
    SystemExceptionArray* getSystemExceptionsInRange(int64_t start, int64_t span) override;
    AppUsageTime* getAppUsageTime(const char* appId) override;
    AppDiagnosticArray* getAppDiagnostics(const char* appId, int64_t start, int64_t span) override;
    ProcRunDataArray* getProcRunData(const char* appId, int64_t start, int64_t span) override;

private:
    // Its own count is never used; it is reached only through Performance.
    AwarePerformance inner_;
};

}  // namespace lxappaware
