#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "event_log_file.h"
#include "lxaccount/account_file.h"
#include "tool_system.h"

namespace lxsuite::tool {
namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: lxsuite events [--user NAME] [--json]\n"
    "\n"
    "Lists the event log of a user, oldest first.\n"
    "  --user NAME  whose events (default: the bound user, else you)\n"
    "  --json       print a JSON array instead of a table\n";

// Read as the user centre reads it, so both name the same log.
std::string boundUserName() { return account::readAccountState().boundUser; }

std::string localTime(const json& value) {
    if (!value.is_number_integer()) return "?";
    int64_t ms = value.get<int64_t>();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    if (!localCalendarTime(seconds, tm)) return "?";
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%d %H:%M:%S");
    return out.str();
}

// Event texts come from other programs: keep them from steering the terminal.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void printTable(const std::vector<json>& events) {
    std::vector<std::string> subjects;
    size_t width = 7;  // "SUBJECT"
    for (const auto& e : events) {
        auto it = e.find("subject");
        subjects.push_back(printable(it != e.end() && it->is_string() ? it->get<std::string>() : ""));
        width = std::max(width, subjects.back().size());
    }
    std::cout << std::left << std::setw(20) << "TIME"
              << "  " << std::setw(5) << "LEVEL"
              << "  " << std::setw(static_cast<int>(width)) << "SUBJECT"
              << "  DOCUMENT\n";
    for (size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        auto level = e.find("level");
        auto document = e.find("document");
        std::cout << std::setw(20) << localTime(e.value("time", json())) << "  " << std::setw(5)
                  << (level != e.end() ? compact(*level) : "") << "  " << std::setw(static_cast<int>(width))
                  << subjects[i] << "  " << (document != e.end() ? compact(*document) : "") << "\n";
    }
}

}  // namespace

int runEventsCommand(const Args& args) {
    std::string user;
    bool asJson = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (args[i] == "--json") {
            asJson = true;
        } else if (args[i] == "--user" && i + 1 < args.size()) {
            user = args[++i];
            if (user.empty()) {
                std::cerr << "lxsuite: events: --user needs a name\n";
                return 2;
            }
        } else {
            std::cerr << "lxsuite: events: unexpected argument '" << printable(args[i]) << "' (try --help)\n";
            return 2;
        }
    }
    if (user.empty()) user = boundUserName();
    if (user.empty()) user = account::osUserName();
    if (!eventlog::isSafeUserName(user)) {
        std::cerr << "lxsuite: events: not a valid user name: '" << printable(user) << "'\n";
        return 2;
    }
    std::vector<json> events;
    std::string error;
    if (!eventlog::readEventLog(user, events, error)) {
        std::cerr << "lxsuite: events: " << error << "\n";
        return 1;
    }
    if (asJson) {
        std::cout << json(events).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else if (events.empty()) {
        std::cout << "no events for " << printable(user) << "\n";
    } else {
        printTable(events);
    }
    return 0;
}

}  // namespace lxsuite::tool
