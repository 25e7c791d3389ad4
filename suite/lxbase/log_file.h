// The suite log, <home>/Logs/lxsuite.log. One write() per line (or per batch
// of lines, log_batch.h) on an O_APPEND descriptor keeps lines of concurrent
// threads and processes whole.
// Line layout:
//   2024-05-01T13:45:07.123 INFO storage/storage:42 AppAwareDB::create <text>
// The text is written byte for byte; a line feed is added when it lacks one.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lxsuite::base {

// At this size the log moves to lxsuite.log.1 (replacing an older one).
constexpr int64_t kLogRotateBytes = 8 * 1024 * 1024;

// A line (or a batch) costs one write: whether the log is full, moved or
// removed is checked with the first write after this long or after this many
// bytes of this process's lines, and after a write that failed. A log
// someone else filled, renamed or removed is noticed that much later.
constexpr auto kLogCheckInterval = std::chrono::milliseconds(100);
constexpr int64_t kLogCheckBytes = 16 * 1024;

// The log of the suite home `home`.
std::string logFilePath(const std::string& home);

// "INFO" for 2, "ERROR" for 4, "LEVEL<n>" otherwise.
std::string levelName(int32_t level);

std::string formatLogLine(int32_t level, std::string_view source, int32_t line, std::string_view function,
                          std::string_view text);

// Appends `line`, one or more whole lines, with one write, rotating first
// when the file has reached the limit. false when it could not be written.
// The first write of a process that fails says so on standard error (with
// the reason), and the first one written after that says it is written
// again: one line each, not one per lost line. `home` is the suite home now.
bool appendLogLine(const std::string& line, const std::string& home);

// Whether lines of `level` are written: the setting "log_level" is "info"
// (the default: every line) or "error" (only level 4 and above). A changed
// setting is seen within kLogCheckInterval, and at once in a new suite home.
// `home` is the suite home now.
bool levelIsLogged(int32_t level, const std::string& home);

}  // namespace lxsuite::base
