// A base library whose writeLog only counts lines, and that can be unloaded
// (the suite's own cannot), built under the suite's module name.
#include <cstddef>
#include <cstdint>

namespace {
int g_lines = 0;
}

extern "C" __attribute__((visibility("default"))) void writeLog(int32_t, const char*, int32_t, const char*,
                                                                const char*, size_t) {
    ++g_lines;
}

extern "C" __attribute__((visibility("default"))) int countedLines() { return g_lines; }
