// The plug-in's two query entries.
#include <lxappaware/query.h>

#include <memory>
#include "query/aware_performance.h"
#include "query/aware_performance_ex.h"
#include "storage/closed_app_aware_db.h"

namespace {

std::unique_ptr<lxappaware::AppAwareDB> databaseFor(const char* accountId, lxappaware::host::HostServices& services) {
    if (!accountId) return std::make_unique<lxappaware::ClosedAppAwareDB>();
    return lxappaware::AppAwareDB::create(accountId, services);
}

}  // namespace

LXSUITE_EXPORT lxappaware::Performance* openQuerySession(const char* accountId) {
    auto& services = lxappaware::host::HostServices::standard();
    return new lxappaware::AwarePerformance(databaseFor(accountId, services), services);
}

LXSUITE_EXPORT lxappaware::PerformanceEx* openQuerySessionEx(const char* accountId) {
    auto& services = lxappaware::host::HostServices::standard();
    return new lxappaware::AwarePerformanceEx(databaseFor(accountId, services), services);
}
