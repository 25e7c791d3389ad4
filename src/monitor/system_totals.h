// The denominators of one window; both stay 0 when the window could not be
// measured, and every percentage against a zero total is 0.
#pragma once
#include <cstdint>

namespace lxappaware {

struct SystemTotals {
    uint64_t cpuTotal = 0;   // 100 ns units: all processors, whole window
    uint64_t physTotal = 0;  // bytes of installed memory
};

// value * 100 / total in unsigned 64-bit, 0 when total is 0.
inline uint64_t percentOf(uint64_t value, uint64_t total) {
    return total == 0 ? 0 : value * 100 / total;
}

}  // namespace lxappaware
