// The machine's values for one measuring window.
#pragma once
#include <cstdint>

namespace lxappaware {

struct SystemSample {
    uint64_t busyCpu = 0;     // 100 ns units outside the idle loop, all processors
    uint64_t usedMemory = 0;  // bytes in use at the end of the window
    uint64_t ioTotal = 0;     // bytes, sum over the measured processes
    uint8_t score = 0;        // 0..100
    int64_t sampleTime = 0;   // ms since 1970
};

}  // namespace lxappaware
