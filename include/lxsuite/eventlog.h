// Event log (module lxeventlog). Export: openInsertSession(user name).
#pragma once
#include <cstdint>
#include <lxsuite/refobject.h>

namespace lxsuite {

// The fifteen words of one event, passed by value. Texts are narrow UTF-8
// and only need to live for the duration of the insert call.
struct EventWords {
    int32_t w1;        // 0
    int32_t category;  // 6
    int32_t level;
    uint32_t timeLow;  // milliseconds since 1970, low word first
    uint32_t timeHigh;
    const char* subject;
    const char* detail;  // ""
    int32_t w8, w9, w10, w11, w12;
    const char* json;  // the event's JSON document
    int32_t w14;       // 5
    int32_t w15;       // 1
};

// Reference-counted; opened with no reference: the receiver takes its own
// with addRef, and the release that brings the count back to 0 destroys it.
class IInsertSession : public IRefObject {
public:
    virtual int32_t insert(EventWords event) = 0;  // slot 2
    virtual const char* user() = 0;                // slot 3
protected:
    ~IInsertSession() = default;
};

using OpenInsertSessionFn = IInsertSession* (*)(const char* userName);

}  // namespace lxsuite
