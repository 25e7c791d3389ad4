// The event log of one user: <suite home>/Events/<user>.jsonl, one JSON object
// per line. Folder 0700, file 0600.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include <nlohmann/json.hpp>

namespace lxsuite::eventlog {

// A user name that can stand as a file name in the events folder: not empty,
// not "." or "..", no "/", "\", NUL or control characters, at most 200 bytes;
// on Windows also none that system cannot hold (CON, a trailing dot, ...).
bool isSafeUserName(std::string_view user);

// The log file of a user whose name is safe.
std::string eventLogPath(const std::string& user);

// Appends one line (which ends with a line feed) with a single write, so lines
// of concurrent writers never mix. false with a one-line reason on failure.
bool appendEventLine(const std::string& user, const std::string& line, std::string& error);

// The events of a user, oldest first; lines that are not JSON objects (a torn
// last line, say) are skipped. A missing file is an empty log.
bool readEventLog(const std::string& user, std::vector<nlohmann::json>& events, std::string& error);

// Appends the JSON objects of the lines of `text` to `events`, skipping the
// rest.
void parseEventLines(const std::string& text, std::vector<nlohmann::json>& events);

}  // namespace lxsuite::eventlog
