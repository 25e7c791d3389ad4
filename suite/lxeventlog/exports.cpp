// Entry point of liblxeventlog.so.
#include <lxsuite/eventlog.h>
#include "insert_session.h"

LXSUITE_EXPORT lxsuite::IInsertSession* openInsertSession(const char* userName) {
    return lxsuite::eventlog::InsertSession::open(userName);
}
