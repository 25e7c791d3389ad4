// A nested transaction: SAVEPOINT on construction; release() keeps its work
// for the enclosing transaction, destruction without it undoes only that
// work. Where an error already rolled the whole transaction back (SQLite does
// so for some I/O, disk-full and memory errors), there is nothing left to
// undo and the destructor does nothing.
#pragma once
#include "storage/sqlite/connection.h"

namespace lxappaware::sqlite_helper {

class Savepoint {
public:
    explicit Savepoint(Connection& connection);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();

private:
    Connection& connection_;
    bool open_ = true;
};

}  // namespace lxappaware::sqlite_helper
