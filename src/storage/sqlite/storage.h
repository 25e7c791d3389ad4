// A database file with its schema and its one connection. The connection is
// opened on demand; holdConnection() keeps it open for the object's life.
// Statements are built from the schema: whole rows, columns in table order.
#pragma once
#include <memory>
#include <string>
#include "storage/sqlite/connection.h"
#include "storage/sqlite/schema.h"
#include "storage/sqlite/statement.h"

namespace lxappaware::sqlite_helper {

class Storage {
public:
    // Touches no file.
    Storage(std::string utf8Path, Schema schema);
    // Where selectWhere logs a failed preparation; without it, it only throws.
    void logThrough(host::HostServices& services) { services_ = &services; }
    Storage(Storage&&) noexcept = default;
    Storage& operator=(Storage&&) noexcept = default;
    ~Storage();

    const std::string& path() const { return connection_->path(); }
    const Schema& schema() const { return schema_; }
    Connection& connection() { return *connection_; }

    // The storage's own reference on the connection; taken at most once.
    void holdConnection();
    void releaseHeld() noexcept;
    // Whether the connection is currently open (someone holds a reference).
    bool isHeld() const { return connection_->useCount() > 0; }

    // "PRAGMA user_version"; opens the file for the read when not held.
    int readUserVersion();
    void setUserVersion(int version);
    void syncSchema();

    // Need an open connection. selectWhere logs a failed preparation.
    // SELECT <all columns> FROM table WHERE condition
    Statement selectWhere(const std::string& table, const std::string& condition);
    // INSERT of every column but the primary key, in table order.
    Statement prepareInsert(const std::string& table);
    // UPDATE of every column but the primary key, in table order, then the
    // key as the last parameter.
    Statement prepareUpdateById(const std::string& table);

private:
    std::unique_ptr<Connection> connection_;
    Schema schema_;
    bool held_ = false;
    host::HostServices* services_ = nullptr;
};

}  // namespace lxappaware::sqlite_helper
