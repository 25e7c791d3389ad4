#include "storage/sqlite/connection.h"

#include <sqlite3.h>
#include <utility>
#include "util/secret.h"
#include "platform/storage_files.h"
#include "storage/sqlite/open_database_files.h"
#include "storage/sqlite/sqlite_error.h"
#include "storage/sqlite/statement.h"

namespace lxappaware::sqlite_helper {

namespace {

// SQLite's private temporary and in-memory databases have no file to guard.
bool namesAFile(const std::string& path) { return !path.empty() && path != ":memory:"; }

}  // namespace

Connection::Connection(std::string utf8Path) : path_(std::move(utf8Path)) {}

Connection::~Connection() {
    closeNow();
    wipeSecret(key_);
}

void Connection::setKey(std::string key) {
    wipeSecret(key_);
    key_ = std::move(key);
}

void Connection::setKdfIter(int count) { kdfIter_ = count; }

void Connection::setJournalMode(std::string mode) {
    journalMode_ = std::move(mode);
    if (db_) applyJournalMode();
}

void Connection::retain() {
    if (uses_ == 0) openNow();
    ++uses_;
}

void Connection::release() noexcept {
    if (uses_ == 0) return;
    if (--uses_ == 0) closeNow();
}

void Connection::exec(const std::string& sql) {
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqliteError(rc, db_);
}

void Connection::execKept(std::string_view sql) {
    Statement statement(db_, sql, nullptr, &statements_);
    while (statement.step()) {}
}

void Connection::openNow() {
    if (namesAFile(path_)) platform::makeOwnerOnlyFile(path_);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw std::system_error(rc, sqliteCategory(), message);
    }
    db_ = db;
    if (namesAFile(path_)) {
        openFile_ = platform::fileIdentity(path_);
        if (openFile_) OpenDatabaseFiles::add(*openFile_);
    }
    // The results of the key and the iteration count surface on first use.
    if (!key_.empty()) sqlite3_key(db_, key_.data(), static_cast<int>(key_.size()));
    if (kdfIter_ > 0) {
        const std::string pragma = "PRAGMA kdf_iter = " + std::to_string(kdfIter_);
        sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
    }
    if (!journalMode_.empty()) {
        try {
            applyJournalMode();
        } catch (...) {
            closeNow();
            throw;
        }
    }
}

void Connection::closeNow() noexcept {
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    if (openFile_) OpenDatabaseFiles::remove(*openFile_);
    openFile_.reset();
}

bool Connection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void Connection::applyJournalMode() { exec("PRAGMA journal_mode = " + journalMode_); }

}  // namespace lxappaware::sqlite_helper
