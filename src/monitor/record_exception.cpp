/*
 * Turns an exception into one compact JSON text, passes it with level, time and subject to the
 * insert session, and builds the history row from the same exception. The row is built even
 * without a session, so history does not depend on the event log.
 */
#include "monitor/record_exception.h"

#include <nlohmann/json.hpp>
#include "platform/text.h"

namespace lxappaware {

namespace {

// Constructing std::string from a null pointer is undefined, so an absent text becomes an empty
// one and its key stays in the document.
std::string textOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

std::string wideTextOrEmpty(const char16_t* text) { return text ? platform::utf16ToUtf8(text) : std::string(); }

}  // namespace

std::string exceptionDocument(const Exception& e) {
    nlohmann::json document = nlohmann::json::object();
    if (lxsuite::IApplication* app = e.record.get()) {
        document["displayName"] = textOrEmpty(app->displayName());
        document["installLocation"] = textOrEmpty(app->installLocation());
        document["publisher"] = textOrEmpty(app->publisher());
        document["displayIcon"] = wideTextOrEmpty(app->displayIcon());
    }
    document["value"] = e.value;
    document["threshold"] = e.threshold;
    document["exception"] = e.type;
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ExceptionRecordModel recordException(const Exception& e, lxsuite::IInsertSession* session) {
    if (session) {
        // Needs a name that lives past insert(), because words.json points into its buffer.
        const std::string json = exceptionDocument(e);
        const auto time = static_cast<uint64_t>(e.time);
        lxsuite::EventWords words{};
        words.w1 = 0;
        words.category = 6;
        words.level = e.level;
        // The 64-bit time travels as two halves: 0x18F00000001 gives timeLow 1 and timeHigh 0x18F.
        words.timeLow = static_cast<uint32_t>(time);
        words.timeHigh = static_cast<uint32_t>(time >> 32);
        words.subject = e.subject.c_str();
        words.detail = "";
        words.json = json.c_str();
        words.w14 = 5;
        words.w15 = 1;
        session->insert(words);
    }
    ExceptionRecordModel row;
    row.subject = e.subject;
    row.subject_type = e.subject == kSystemSubject ? 1 : 2;
    row.timestamp = e.time;
    row.exception_type = e.type;
    row.exception_value = e.value;
    return row;
}

}  // namespace lxappaware
