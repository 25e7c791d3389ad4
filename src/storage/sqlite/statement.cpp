#include "storage/sqlite/statement.h"

#include <sqlite3.h>
#include <utility>
#include "storage/sqlite/sqlite_error.h"

namespace lxappaware::sqlite_helper {

Statement::Statement(sqlite3* db, std::string_view sql, host::HostServices* logFailureTo, StatementCache* cache)
    : db_(db) {
    if (cache && (borrowed_ = cache->borrow(sql))) {
        stmt_ = borrowed_->stmt;
        return;
    }
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc == SQLITE_OK) {
        if (cache && stmt_) borrowed_ = cache->keep(sql, stmt_);
        return;
    }
    if (logFailureTo) {
        logFailureTo->writeLog(host::LogLevel::Info, "include/sqlite/sqlite_orm", __LINE__, "Statement::Statement",
                               host::formatLogText("prepare sql[", sql, "], rc[", rc, "]"));
    }
    fail(rc);
}

Statement::~Statement() {
    if (borrowed_)
        StatementCache::giveBack(borrowed_);
    else if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), borrowed_(std::exchange(other.borrowed_, nullptr)) {}

void Statement::bindInt64(int index, int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindInt(int index, int value) {
    const int rc = sqlite3_bind_int(stmt_, index, value);
    if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindText(int index, std::string_view value) {
    const int rc = sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail(rc);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(rc);
}

void Statement::reset() { sqlite3_reset(stmt_); }

int64_t Statement::columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

int Statement::columnInt(int column) const { return sqlite3_column_int(stmt_, column); }

std::string Statement::columnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

void Statement::fail(int rc) const { throwSqliteError(rc, db_); }

}  // namespace lxappaware::sqlite_helper
