// One reference-counted SQLite connection to a file. It is really opened when
// the count goes from 0 to 1 and closed when it drops back to 0; every real
// open runs, in order: the key (when set), "PRAGMA kdf_iter = " (when set),
// the journal mode (when chosen). The file is made owner-only before SQLite
// opens it, so the database and its companions are never readable by others.
#pragma once
#include <optional>
#include <string>
#include "platform/storage_files.h"
#include "storage/sqlite/statement_cache.h"

struct sqlite3;

namespace lxappaware::sqlite_helper {

class Connection {
public:
    explicit Connection(std::string utf8Path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& path() const { return path_; }

    // Taken on the next real open. An empty key means a plain database.
    void setKey(std::string key);
    void setKdfIter(int count);
    // Applied at once when open (throws on failure) and on every later open.
    void setJournalMode(std::string mode);

    // Throws std::system_error when the real open or one of its steps fails;
    // the count is unchanged then.
    void retain();
    void release() noexcept;
    int useCount() const { return uses_; }

    sqlite3* handle() const { return db_; }
    // Whether a transaction is open on the connection.
    bool inTransaction() const;
    // Runs SQL that returns nothing the caller needs; throws on failure.
    void exec(const std::string& sql);
    // The same for one statement run often (BEGIN, COMMIT...): it stays
    // prepared for the next call.
    void execKept(std::string_view sql);
    // Statements kept prepared while the connection is open.
    StatementCache& statements() { return statements_; }

private:
    void openNow();
    void closeNow() noexcept;
    void applyJournalMode();

    std::string path_;
    std::string key_;
    int kdfIter_ = 0;
    std::string journalMode_;
    sqlite3* db_ = nullptr;
    StatementCache statements_;
    int uses_ = 0;
    // The file while it is open, as registered in OpenDatabaseFiles.
    std::optional<platform::FileIdentity> openFile_;
};

}  // namespace lxappaware::sqlite_helper
