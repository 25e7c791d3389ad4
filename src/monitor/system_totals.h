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
inline uint64_t percentOf(uint64_t value, uint64_t total) { return total == 0 ? 0 : value * 100 / total; }

// The records, log lines and limits carry 32-bit figures; wider values wrap
// there as they always have, so the stored history keeps one meaning.
inline int32_t wrap32(uint64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
// Bytes as whole MiB, in the records' 32 bits.
inline int32_t mebibytes32(uint64_t bytes) { return wrap32(bytes >> 20); }
// A percentage kept in one byte, as the limits that it is compared with.
inline uint8_t percentByte(uint64_t value, uint64_t total) { return static_cast<uint8_t>(percentOf(value, total)); }

}  // namespace lxappaware
