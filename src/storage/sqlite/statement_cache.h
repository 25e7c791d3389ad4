// Prepared statements of one connection kept for reuse, by SQL text: every
// monitoring cycle runs the same few statements, and preparing them anew
// each time cost more than running them. A statement is lent to one user at
// a time; a second user of the same text prepares its own.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3_stmt;

namespace lxappaware::sqlite_helper {

class StatementCache {
public:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool lent = false;
        // The cache let go of it while it was lent: its borrower finalizes
        // it and deletes the entry.
        bool orphaned = false;
    };

    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The idle statement kept for `sql`, now lent; null when there is none.
    Entry* borrow(std::string_view sql);
    // Keeps `stmt`, just prepared for `sql`, and lends it; null (the caller
    // keeps its statement) when the text has one already or the cache is full.
    Entry* keep(std::string_view sql, sqlite3_stmt* stmt);
    // Hands a borrowed statement back, reset and without its bindings.
    static void giveBack(Entry* entry) noexcept;
    // Finalizes every idle statement, before the connection closes; a lent
    // one goes when it is given back (SQLite keeps a closed connection alive
    // for its last statements).
    void clear() noexcept;

private:
    static constexpr size_t kMaxStatements = 64;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace lxappaware::sqlite_helper
