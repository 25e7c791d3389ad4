#include "storage/sqlite/savepoint.h"

#include <sqlite3.h>

namespace lxappaware::sqlite_helper {

Savepoint::Savepoint(Connection& connection) : connection_(connection) { connection_.execKept("SAVEPOINT step"); }

Savepoint::~Savepoint() {
    if (!open_ || !connection_.inTransaction()) return;
    sqlite3_exec(connection_.handle(), "ROLLBACK TO step", nullptr, nullptr, nullptr);
    sqlite3_exec(connection_.handle(), "RELEASE step", nullptr, nullptr, nullptr);
}

void Savepoint::release() {
    connection_.execKept("RELEASE step");
    open_ = false;
}

}  // namespace lxappaware::sqlite_helper
