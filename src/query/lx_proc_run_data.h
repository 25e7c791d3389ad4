// One process run of an application, copied from its row.
#pragma once
#include <string>
#include <lxappaware/query.h>
#include "query/ref_object.h"
#include "storage/models.h"

namespace LX {

class LXProcRunData final : public RefObject<LXProcRunData, lxappaware::ProcRunData> {
public:
    explicit LXProcRunData(const lxappaware::ProcRunModel& row)
        : appid_(row.appid), createTime_(row.create_time), endTime_(row.end_time), flag_(row.flag) {}

    const char* getAppId() override { return appid_.c_str(); }
    int64_t getCreateTime() override { return createTime_; }
    int64_t getEndTime() override { return endTime_; }
    bool getFlag() override { return flag_; }

private:
    const std::string appid_;
    const int64_t createTime_;
    const int64_t endTime_;
    const bool flag_;
};

}  // namespace LX
