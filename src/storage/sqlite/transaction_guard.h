// BEGIN TRANSACTION on construction; ROLLBACK on destruction unless commit()
// ran, so an exception that passes never leaves a transaction open.
#pragma once
#include "storage/sqlite/connection.h"

namespace lxappaware::sqlite_helper {

class TransactionGuard {
public:
    explicit TransactionGuard(Connection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

}  // namespace lxappaware::sqlite_helper
