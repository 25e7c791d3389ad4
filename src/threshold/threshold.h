// Limits of one application (or, inside SystemPerf, of the machine).
#pragma once
#include <cstdint>

namespace lxappaware {

struct Threshold {
    uint8_t cpu = 0;       // percent of the machine's processor time in the window
    uint8_t memory = 0;    // percent of physical memory
    int64_t io = 0;        // MiB transferred in the window
    int32_t cpuLevel = 0;  // levels reported with each kind of exception
    int32_t memoryLevel = 0;
    int32_t ioLevel = 0;
};

}  // namespace lxappaware
