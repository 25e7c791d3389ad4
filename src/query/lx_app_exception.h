// Exception count of one catalogued application, with its catalogue names.
#pragma once
#include <string>
#include <lxappaware/query.h>
#include "query/ref_object.h"

namespace LX {

class LXAppException final : public RefObject<LXAppException, lxappaware::AppException> {
public:
    LXAppException(std::string appId, std::string displayIcon, std::string displayName, int32_t count)
        : appId_(std::move(appId)),
          displayIcon_(std::move(displayIcon)),
          displayName_(std::move(displayName)),
          count_(count) {}

    const char* getAppId() override { return appId_.c_str(); }
    const char* getDisplayIcon() override { return displayIcon_.c_str(); }
    const char* getDisplayName() override { return displayName_.c_str(); }
    int32_t getExceptionCount() override { return count_; }

private:
    const std::string appId_;
    const std::string displayIcon_;
    const std::string displayName_;
    const int32_t count_;
};

}  // namespace LX
