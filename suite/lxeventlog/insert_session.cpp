#include "insert_session.h"

#include "event_line.h"
#include "event_log_file.h"

namespace lxsuite::eventlog {

InsertSession* InsertSession::open(const char* user) {
    if (!user || !isSafeUserName(user)) return nullptr;
    try {
        return new InsertSession(user);
    } catch (...) {
        return nullptr;
    }
}

InsertSession::InsertSession(std::string user) : RefCounted(0), user_(std::move(user)) {}

int32_t InsertSession::insert(EventWords event) {
    try {
        std::string error;
        return appendEventLine(user_, eventLine(event), error) ? 0 : -1;
    } catch (...) {
        return -1;  // called from another module: nothing may escape
    }
}

const char* InsertSession::user() { return user_.c_str(); }

}  // namespace lxsuite::eventlog
