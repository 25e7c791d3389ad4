// One SQLCipher connection opened straight through the SQLite API, keyed the
// way the storage keys its files, so the floor runs on the same file.
#pragma once

#include <sqlite3.h>

#include <string>

namespace lxbench {

struct RawSqliteOptions {
    // Switch the file to WAL on open (the storage already uses it).
    bool walJournal = false;
};

class RawSqlite {
public:
    // Opens an existing file; throws std::runtime_error when it cannot.
    RawSqlite(const std::string& path, const std::string& key, RawSqliteOptions options = {});
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Throws std::runtime_error with SQLite's message on failure.
    void exec(const std::string& sql);

    sqlite3* db = nullptr;
};

}  // namespace lxbench
