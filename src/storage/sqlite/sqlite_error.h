// SQLite failures as std::system_error: the code is the SQLite result code in
// the "SQLite error" category, the text the connection's message.
#pragma once
#include <system_error>

struct sqlite3;

namespace lxappaware::sqlite_helper {

const std::error_category& sqliteCategory();

// Throws for `rc` with sqlite3_errmsg(db) (sqlite3_errstr(rc) when db is null).
[[noreturn]] void throwSqliteError(int rc, sqlite3* db);

}  // namespace lxappaware::sqlite_helper
