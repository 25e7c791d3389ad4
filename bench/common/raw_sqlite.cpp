/*
 * Opens an existing database, unlocks it and reports failures as exceptions; the key has to be set
 * before the first statement that reads the file.
 */
#include "raw_sqlite.h"

#include <stdexcept>

#include "storage/sqlite/open_storage.h"

namespace lxbench {

RawSqlite::RawSqlite(const std::string& path, const std::string& key, RawSqliteOptions options) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle behind, and the destructor does not run when the
        // constructor throws.
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open " + path);
    }
    try {
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        // Must follow the key and precede the first page read, when SQLCipher derives the key.
        exec("PRAGMA kdf_iter = " + std::to_string(lxappaware::sqlite_helper::kKdfIterations));
        if (options.walJournal) exec("PRAGMA journal_mode = WAL");
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
}

RawSqlite::~RawSqlite() { sqlite3_close_v2(db); }

void RawSqlite::exec(const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
}

}  // namespace lxbench
