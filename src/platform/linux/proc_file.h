// Small procfs readers shared by the process and system readings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lxappaware::platform::procfs {

// Reads up to size - 1 bytes of the file into `buffer`, NUL-terminated.
// Returns the byte count, or -errno.
long readSmallFile(const char* path, char* buffer, size_t size);

// The unsigned decimal at the start of `text` (after blanks); advances it.
uint64_t parseUnsigned(std::string_view& text);

// The value of the "name:" line of a "key: value" file such as
// /proc/meminfo; 0 when absent.
uint64_t fieldValue(std::string_view text, std::string_view name);

// Converts clock ticks (USER_HZ) to 100 ns units.
uint64_t ticksTo100ns(uint64_t ticks);

}  // namespace lxappaware::platform::procfs
