#include "event_log_file.h"

#include "common/suite_home.h"
#include "platform/folder_name.h"

namespace lxsuite::eventlog {

namespace {
constexpr size_t kMaxUserNameBytes = 200;
}  // namespace

bool isSafeUserName(std::string_view user) {
    if (user.empty() || user.size() > kMaxUserNameBytes || user == "." || user == "..") return false;
    for (const char byte : user) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return lxappaware::platform::isUsableFolderName(user);
}

std::string eventLogPath(const std::string& user) { return lxsuite::eventsDir() + "/" + user + ".jsonl"; }

void parseEventLines(const std::string& text, std::vector<nlohmann::json>& events) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto record = nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(start),
                                            text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (!record.is_discarded() && record.is_object()) events.push_back(std::move(record));
        start = end + 1;
    }
}

}  // namespace lxsuite::eventlog
