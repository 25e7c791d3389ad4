// The stored form of one event:
//   {"category": n, "document": <JSON text parsed, or the text as a string when
//    it does not parse>, "level": n, "subject": "...", "time": ms since 1970}
// compact, ending with a line feed.
#pragma once
#include <string>
#include <lxsuite/eventlog.h>

namespace lxsuite::eventlog {

std::string eventLine(const EventWords& event);

}  // namespace lxsuite::eventlog
