// Holds one reference on a connection for a scope.
#pragma once
#include "storage/sqlite/connection.h"

namespace lxappaware::sqlite_helper {

class ConnectionUse {
public:
    explicit ConnectionUse(Connection& connection) : connection_(connection) { connection_.retain(); }
    ~ConnectionUse() { connection_.release(); }
    ConnectionUse(const ConnectionUse&) = delete;
    ConnectionUse& operator=(const ConnectionUse&) = delete;

private:
    Connection& connection_;
};

}  // namespace lxappaware::sqlite_helper
