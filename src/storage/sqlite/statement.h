// A prepared statement: bind (1-based), step, read columns (0-based).
// Failures throw std::system_error in the "SQLite error" category.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "host/host_services.h"
#include "storage/sqlite/statement_cache.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lxappaware::sqlite_helper {

class Statement {
public:
    // With `logFailureTo`, a failed preparation also writes the "prepare sql["
    // line there before throwing. With `cache`, the statement is taken from
    // it or kept in it for the next user, reset when this one is done.
    Statement(sqlite3* db, std::string_view sql, host::HostServices* logFailureTo = nullptr,
              StatementCache* cache = nullptr);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindInt64(int index, int64_t value);
    void bindInt(int index, int value);
    void bindText(int index, std::string_view value);

    // true: a row is ready; false: done.
    bool step();
    // Ready to run again; the bindings stay.
    void reset();

    int64_t columnInt64(int column) const;
    int columnInt(int column) const;
    std::string columnText(int column) const;

private:
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    StatementCache::Entry* borrowed_ = nullptr;
};

}  // namespace lxappaware::sqlite_helper
