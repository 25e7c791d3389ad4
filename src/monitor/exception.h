// One crossed limit of an application or of the machine ("system").
#pragma once
#include <cstdint>
#include <string>
#include <lxsuite/catalog.h>
#include "host/ref_handle.h"

namespace lxappaware {

enum ExceptionType : int32_t { kCpuException = 1, kMemoryException = 2, kIoException = 3 };

inline constexpr const char* kSystemSubject = "system";

struct Exception {
    std::string subject;                            // application identifier or "system"
    int64_t time = 0;                               // the window's sample time, ms
    int32_t type = 0;                               // ExceptionType
    int32_t level = 0;                              // level of the crossed limit
    int32_t value = 0;                              // percent, or MiB for input/output
    int32_t threshold = 0;                          // the limit
    host::RefHandle<lxsuite::IApplication> record;  // null for "system"
};

}  // namespace lxappaware
