// A query session over the history of one account. It owns its database
// alone; results it hands out do not refer back to it. Calls from several
// threads are serialised by the database's own lock.
#pragma once
#include <memory>
#include <lxappaware/query.h>
#include "host/host_services.h"
#include "query/ref_object.h"
#include "storage/app_aware_db.h"

namespace lxappaware {

class AwarePerformance final : public LX::RefObject<AwarePerformance, Performance> {
public:
    // The catalogue comes from `services`, which must outlive the session and
    // every record it hands out.
    explicit AwarePerformance(std::unique_ptr<AppAwareDB> database,
                              host::HostServices& services = host::HostServices::standard());

    SystemScoreArray* getSystemScores(int64_t since) override;
    int32_t getAppExceptionCount(int32_t days) override;
    SystemExceptionArray* getSystemExceptions(int32_t days) override;
    AppUsageTimeArray* getTopAppUsageTimes(int32_t days) override;
    AppUsageTimeArray* getAppUsageTimes(int64_t since) override;
    AppExceptionArray* getTopAppExceptions(int32_t days) override;

    AppAwareDB& database() { return *database_; }
    host::HostServices& services() { return services_; }

private:
    const std::unique_ptr<AppAwareDB> database_;
    host::HostServices& services_;
};

}  // namespace lxappaware
