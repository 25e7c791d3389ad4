#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "commands.h"
#include "exception_kind.h"
#include "query_range.h"
#include "table.h"
#include "event_log_file.h"
#include "lxaccount/account_file.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

using nlohmann::json;

// Read as the user centre reads it, so both name the same log.
std::string boundUserName() { return account::readAccountState().boundUser; }

// Event texts come from other programs: keep them from steering the terminal.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string timeOf(const json& event) {
    const auto time = event.find("time");
    return time != event.end() && time->is_number_integer() ? localTime(time->get<int64_t>()) : "?";
}

std::string figure(const json& document, const char* key, const char* unit) {
    const auto value = document.find(key);
    return value != document.end() && value->is_number() ? compact(*value) + unit : "-";
}

// An exception event has a column for each field; any other event shows its
// document as it is.
void printTable(const std::vector<json>& events) {
    Table table({"TIME", "LEVEL", "SUBJECT", "EXCEPTION", "VALUE", "THRESHOLD", "DETAIL"});
    for (const json& e : events) {
        const auto subject = e.find("subject");
        const auto level = e.find("level");
        const auto document = e.find("document");
        std::vector<std::string> row = {
            timeOf(e), level != e.end() ? compact(*level) : "",
            printable(subject != e.end() && subject->is_string() ? subject->get<std::string>() : "")};
        const json body = document != e.end() ? *document : json();
        const std::optional<ExceptionKind> kind =
            body.is_object() && body.contains("exception")
                ? (body["exception"].is_number_integer() ? exceptionKind(body["exception"].get<int64_t>())
                                                         : std::nullopt)
                : std::nullopt;
        if (kind) {
            const auto name = body.find("displayName");
            row.insert(row.end(), {kind->name, figure(body, "value", kind->unit), figure(body, "threshold", kind->unit),
                                   name != body.end() && name->is_string() ? printable(name->get<std::string>()) : ""});
        } else {
            row.insert(row.end(), {"-", "-", "-", printable(body.is_null() ? "" : compact(body))});
        }
        table.add(std::move(row));
    }
    table.print(std::cout);
}

struct EventsOptions {
    std::string user;
    bool json = false;
    RangeOptions range;
    std::optional<std::string> limitText;
};

// The events of the range, at most `limit` of them: the newest.
std::vector<json> selected(std::vector<json> events, const RangeOptions& range, std::optional<int64_t> limit) {
    int64_t start = std::numeric_limits<int64_t>::min();
    int64_t end = std::numeric_limits<int64_t>::max();
    if (range.days) start = nowMs() - static_cast<int64_t>(*range.days) * kDayMs;
    if (range.from) start = *range.from;
    if (range.to) end = *range.to;
    std::erase_if(events, [&](const json& e) {
        const auto time = e.find("time");
        if (time == e.end() || !time->is_number_integer()) return range.days || range.from;
        const int64_t at = time->get<int64_t>();
        return at < start || at >= end;
    });
    if (limit && events.size() > static_cast<size_t>(*limit))
        events.erase(events.begin(), events.end() - static_cast<std::ptrdiff_t>(*limit));
    return events;
}

int listEvents(EventsOptions options) {
    options.range.read();
    std::optional<int64_t> limit;
    if (options.limitText) {
        int64_t value = 0;
        if (!parseInt(*options.limitText, 1, std::numeric_limits<int32_t>::max(), value))
            throw UsageError("--limit needs a number of events from 1");
        limit = value;
    }
    std::string& user = options.user;
    if (user.empty()) user = boundUserName();
    if (user.empty()) user = account::osUserName();
    if (!eventlog::isSafeUserName(user)) {
        std::cerr << "lxsuite: events: not a valid user name: '" << printable(user) << "'\n";
        return 2;
    }
    std::vector<json> events;
    std::string error;
    if (!eventlog::readEventLog(user, events, error)) return fail("events: " + error);
    events = selected(std::move(events), options.range, limit);
    if (options.json) {
        std::cout << json(events).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else if (events.empty()) {
        std::cout << "no events for " << printable(user)
                  << (options.range.days || options.range.from ? " in that range" : "") << "\n";
    } else {
        printTable(events);
    }
    return 0;
}

}  // namespace

void addEventsCommands(CommandLine& cli) {
    auto options = std::make_shared<EventsOptions>();
    CLI::App* events = cli.command(cli.root(), "events", "the event log of a user, oldest first",
                                   [options] { return listEvents(*options); });
    events->add_option("--user", options->user, "whose events (default: the bound user, else you)")
        ->option_text("NAME")
        ->check([](const std::string& name) { return name.empty() ? std::string("needs a name") : ""; });
    options->range.declare(*events, true, true, true);
    events->add_option("--limit", options->limitText, "at most N events, the newest")->option_text("N");
    events->add_flag("--json", options->json, "print a JSON array instead of a table");
    events->footer(
        "An exception has its type (processor, memory, I/O), the value measured and the\n"
        "threshold it crossed as columns: % of the processors or of the memory, MiB of\n"
        "I/O per sampling window.");
}

}  // namespace lxsuite::tool
