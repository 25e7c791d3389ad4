#include "storage/sqlite/statement_cache.h"

#include <sqlite3.h>

namespace lxappaware::sqlite_helper {

StatementCache::Entry* StatementCache::borrow(std::string_view sql) {
    const auto found = entries_.find(std::string(sql));
    if (found == entries_.end() || found->second->lent) return nullptr;
    found->second->lent = true;
    return found->second.get();
}

StatementCache::Entry* StatementCache::keep(std::string_view sql, sqlite3_stmt* stmt) {
    if (entries_.size() >= kMaxStatements) return nullptr;
    auto [it, added] = entries_.try_emplace(std::string(sql));
    if (!added) return nullptr;
    it->second = std::make_unique<Entry>();
    it->second->stmt = stmt;
    it->second->lent = true;
    return it->second.get();
}

void StatementCache::giveBack(Entry* entry) noexcept {
    if (entry->orphaned) {
        sqlite3_finalize(entry->stmt);
        delete entry;
        return;
    }
    sqlite3_reset(entry->stmt);
    sqlite3_clear_bindings(entry->stmt);
    entry->lent = false;
}

void StatementCache::clear() noexcept {
    for (auto& [sql, entry] : entries_) {
        if (entry->lent) {
            entry->orphaned = true;
            (void)entry.release();
        } else {
            sqlite3_finalize(entry->stmt);
        }
    }
    entries_.clear();
}

}  // namespace lxappaware::sqlite_helper
