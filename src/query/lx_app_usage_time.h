// Usage of one application: the low 32 bits of its summed duration, its
// catalogue names and, from getAppUsageTime only, its disk usage, install
// time and the catalogue application itself.
#pragma once
#include <string>
#include <lxappaware/query.h>
#include "host/host_services.h"
#include "query/ref_object.h"

namespace LX {

class LXAppUsageTime final : public RefObject<LXAppUsageTime, lxappaware::AppUsageTime> {
public:
    // `services` (the catalogue of getApp) must outlive the record.
    LXAppUsageTime(lxappaware::host::HostServices& services, std::string appId, std::string displayIcon,
                   std::string displayName, int64_t durationSum, RefPtr<lxsuite::IApplication> app = {});

    const char* getAppId() override { return appId_.c_str(); }
    const char* getDisplayIcon() override { return displayIcon_.c_str(); }
    const char* getDisplayName() override { return displayName_.c_str(); }
    int32_t getDuration() override { return duration_; }
    // The held application, else a fresh lookup in the extended catalogue.
    RefPtr<lxsuite::IApplication> getApp() override;
    int64_t getDiskUsage() override { return diskUsage_; }
    int64_t getUpdateTime() override { return updateTime_; }

    // Fills disk usage and install time from the catalogue application;
    // fields already set stay. Used while the record is made, never after.
    void measureFootprint();

private:
    lxappaware::host::HostServices& services_;
    const std::string appId_;
    const std::string displayIcon_;
    const std::string displayName_;
    const int32_t duration_;
    const RefPtr<lxsuite::IApplication> app_;
    int64_t diskUsage_ = 0;
    int64_t updateTime_ = 0;
};

}  // namespace LX
