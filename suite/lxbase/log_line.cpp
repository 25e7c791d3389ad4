#include <chrono>
#include <cstdio>
#include <ctime>

#include "local_time.h"
#include "log_file.h"
#include "suite_home.h"

namespace lxsuite::base {

namespace {

std::string localTimestamp() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    const std::tm local = localCalendarTime(seconds);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
    return buffer;
}

}  // namespace

std::string logFilePath() { return logFile(); }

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
    std::string out = localTimestamp();
    out.reserve(out.size() + source.size() + function.size() + text.size() + 32);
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
