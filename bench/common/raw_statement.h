// One prepared statement on a RawSqlite connection. Kept inline: the floor
// figures time these calls and must not pay for a call across files.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lxbench {

class RawStatement {
public:
    // Throws std::runtime_error with SQLite's message when the SQL is bad.
    RawStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
    }
    ~RawStatement() { sqlite3_finalize(s); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    RawStatement& i64(int i, int64_t v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    RawStatement& text(int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while there is a row; throws on an error.
    bool step() {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error("step");
        return rc == SQLITE_ROW;
    }
    // Runs a statement that returns nothing and readies it for new bindings.
    void run() {
        step();
        sqlite3_reset(s);
    }
    int64_t col(int c) const { return sqlite3_column_int64(s, c); }
    std::string str(int c) const {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                           static_cast<size_t>(sqlite3_column_bytes(s, c)));
    }

    sqlite3_stmt* s = nullptr;
};

}  // namespace lxbench
