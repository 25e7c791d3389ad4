#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "local_time.h"
#include "log_file.h"
#include "suite_home.h"

namespace lxsuite::base {

namespace {

// `value` in exactly `width` decimal digits, zero-padded; the end.
char* putDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// "YYYY-MM-DDThh:mm:ss.mmm" into `buffer`; its length. Written digit by
// digit, as it starts every line.
size_t localTimestamp(char (&buffer)[64]) {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    const std::tm local = localCalendarTime(seconds);
    const int year = local.tm_year + 1900;
    const int millis = static_cast<int>(ms % 1000);
    if (year < 0 || year > 9999 || millis < 0) {
        const int length =
            std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
        return length > 0 ? std::min(static_cast<size_t>(length), sizeof buffer - 1) : 0;
    }
    char* out = putDigits(buffer, year, 4);
    *out++ = '-';
    out = putDigits(out, local.tm_mon + 1, 2);
    *out++ = '-';
    out = putDigits(out, local.tm_mday, 2);
    *out++ = 'T';
    out = putDigits(out, local.tm_hour, 2);
    *out++ = ':';
    out = putDigits(out, local.tm_min, 2);
    *out++ = ':';
    out = putDigits(out, local.tm_sec, 2);
    *out++ = '.';
    out = putDigits(out, millis, 3);
    return static_cast<size_t>(out - buffer);
}

}  // namespace

std::string logFilePath(const std::string& home) { return home + "/Logs/lxsuite.log"; }

std::string levelName(int32_t level) {
    switch (level) {
        case 2:
            return "INFO";
        case 4:
            return "ERROR";
        default:
            return "LEVEL" + std::to_string(level);
    }
}

std::string formatLogLine(int32_t level, std::string_view source, int32_t line, std::string_view function,
                          std::string_view text) {
    char stamp[64];
    const size_t stampLength = localTimestamp(stamp);
    std::string out;
    out.reserve(stampLength + source.size() + function.size() + text.size() + 32);
    out.append(stamp, stampLength);
    out += ' ';
    out += levelName(level);
    out += ' ';
    out += source;
    out += ':';
    out += std::to_string(line);
    out += ' ';
    out += function;
    out += ' ';
    out += text;
    if (text.empty() || text.back() != '\n') {
        out += '\n';
    }
    return out;
}

}  // namespace lxsuite::base
