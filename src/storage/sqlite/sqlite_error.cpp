#include "storage/sqlite/sqlite_error.h"

#include <sqlite3.h>
#include <string>

namespace lxappaware::sqlite_helper {

namespace {

class SqliteCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "SQLite error"; }
    std::string message(int code) const override { return sqlite3_errstr(code); }
};

}  // namespace

const std::error_category& sqliteCategory() {
    static const SqliteCategory category;
    return category;
}

void throwSqliteError(int rc, sqlite3* db) {
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw std::system_error(rc, sqliteCategory(), text ? text : "");
}

}  // namespace lxappaware::sqlite_helper
