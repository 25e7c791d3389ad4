#include "event_line.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace lxsuite::eventlog {

std::string eventLine(const EventWords& event) {
    using nlohmann::json;
    int64_t time = static_cast<int64_t>((static_cast<uint64_t>(event.timeHigh) << 32) | event.timeLow);
    json document;  // null when no text was given
    if (event.json) {
        document = json::parse(event.json, event.json + std::strlen(event.json), nullptr, false);
        if (document.is_discarded()) document = std::string(event.json);
    }
    json record{{"time", time},
                {"level", event.level},
                {"subject", event.subject ? event.subject : ""},
                {"category", event.category},
                {"document", std::move(document)}};
    // Texts that are not valid UTF-8 are stored with replacement characters
    // rather than losing the event.
    return record.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace lxsuite::eventlog
