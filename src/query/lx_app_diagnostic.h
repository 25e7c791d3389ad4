// One stored sample of an application, copied from its row; memory and io
// are widened to 64 bits.
#pragma once
#include <string>
#include <lxappaware/query.h>
#include "query/ref_object.h"
#include "storage/models.h"

namespace LX {

class LXAppDiagnostic final : public RefObject<LXAppDiagnostic, lxappaware::AppDiagnostic> {
public:
    explicit LXAppDiagnostic(const lxappaware::AppDiagnosticModel& row)
        : appid_(row.appid),
          timestamp_(row.timestamp),
          cpu_(row.cpu),
          memory_(row.memory),
          io_(row.io),
          exceptionType_(row.exception_type) {}

    const char* getAppId() override { return appid_.c_str(); }
    int64_t getTimestamp() override { return timestamp_; }
    int32_t getCpu() override { return cpu_; }
    int64_t getMemory() override { return memory_; }
    int64_t getIo() override { return io_; }
    int32_t getExceptionType() override { return exceptionType_; }

private:
    const std::string appid_;
    const int64_t timestamp_;
    const int32_t cpu_;
    const int64_t memory_;
    const int64_t io_;
    const int32_t exceptionType_;
};

}  // namespace LX
