#include "query/lx_app_usage_time.h"

#include "query/app_footprint.h"

namespace LX {

LXAppUsageTime::LXAppUsageTime(lxappaware::host::HostServices& services, std::string appId, std::string displayIcon,
                               std::string displayName, int64_t durationSum, RefPtr<lxsuite::IApplication> app)
    : services_(services),
      appId_(std::move(appId)),
      displayIcon_(std::move(displayIcon)),
      displayName_(std::move(displayName)),
      duration_(static_cast<int32_t>(static_cast<uint32_t>(durationSum))),
      app_(std::move(app)) {}

RefPtr<lxsuite::IApplication> LXAppUsageTime::getApp() {
    if (app_) return app_;
    auto* centre = services_.localAppCenterEx();
    if (!centre) return {};
    return RefPtr<lxsuite::IApplication>(centre->findById(appId_.c_str()));
}

void LXAppUsageTime::measureFootprint() {
    if (diskUsage_ == 0) {
        if (auto app = getApp()) diskUsage_ = lxappaware::diskUsageOf(*app);
    }
    if (updateTime_ == 0) {
        if (auto app = getApp()) updateTime_ = lxappaware::installFolderTimeOf(*app, services_);
    }
}

}  // namespace LX
