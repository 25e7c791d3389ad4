// An event-log session of one user. It starts with no reference: the receiver
// takes its own with addRef, and the release that brings the count back to 0
// destroys it. Each insert appends to the user's log file of the current
// suite home.
#pragma once
#include <string>
#include <lxsuite/eventlog.h>
#include "common/ref_counted.h"

namespace lxsuite::eventlog {

class InsertSession final : public RefCounted<InsertSession, IInsertSession> {
public:
    // Null for a user name that is not safe as a file name.
    static InsertSession* open(const char* user);

    int32_t insert(EventWords event) override;  // 0 stored, -1 not stored
    const char* user() override;

private:
    friend class RefCounted<InsertSession, IInsertSession>;
    explicit InsertSession(std::string user);
    ~InsertSession() = default;

    const std::string user_;
};

}  // namespace lxsuite::eventlog
