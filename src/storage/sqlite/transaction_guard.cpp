#include "storage/sqlite/transaction_guard.h"

#include <sqlite3.h>

namespace lxappaware::sqlite_helper {

TransactionGuard::TransactionGuard(Connection& connection) : connection_(connection) {
    connection_.execKept("BEGIN TRANSACTION");
}

TransactionGuard::~TransactionGuard() {
    // A failed COMMIT may have ended the transaction already; then this is a
    // harmless error that nobody needs to see.
    if (open_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TransactionGuard::commit() {
    connection_.execKept("COMMIT");
    open_ = false;
}

}  // namespace lxappaware::sqlite_helper
