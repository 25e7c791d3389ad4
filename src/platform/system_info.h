// Machine-wide readings for the system sampler and the host description.
#pragma once
#include <cstdint>
#include <string>
#include "platform/system_error.h"

namespace lxappaware::platform {

// Summed over all processors, 100 ns units. Kernel time includes idle time,
// so kernel + user is the whole capacity of an interval.
struct SystemTimes {
    uint64_t idle = 0;
    uint64_t kernel = 0;
    uint64_t user = 0;
};

// `times` is untouched on failure.
SystemError readSystemTimes(SystemTimes& times);

struct MemoryStatus {
    uint64_t totalPhysical = 0;      // bytes
    uint64_t availablePhysical = 0;  // bytes
};

SystemError readMemoryStatus(MemoryStatus& status);

// The processor's marketing name, UTF-8; empty when unknown.
std::string processorName();
uint32_t processorCount();
// The operating system's short name for the host description, UTF-8; on
// Windows empty when the processor's description may not be opened.
std::string operatingSystemName();

}  // namespace lxappaware::platform
