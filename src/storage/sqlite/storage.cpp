#include "storage/sqlite/storage.h"

#include <utility>
#include "storage/sqlite/connection_use.h"
#include "storage/sqlite/schema_sync.h"

namespace lxappaware::sqlite_helper {

namespace {

std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

std::string primaryKeyName(const TableDef& table) {
    for (const ColumnDef& column : table.columns)
        if (column.primaryKey) return column.name;
    return "rowid";
}

}  // namespace

Storage::Storage(std::string utf8Path, Schema schema)
    : connection_(std::make_unique<Connection>(std::move(utf8Path))), schema_(std::move(schema)) {}

Storage::~Storage() {
    if (connection_) releaseHeld();
}

void Storage::holdConnection() {
    if (held_) return;
    connection_->retain();
    held_ = true;
}

void Storage::releaseHeld() noexcept {
    if (!held_) return;
    held_ = false;
    connection_->release();
}

int Storage::readUserVersion() {
    ConnectionUse use(*connection_);
    Statement read(connection_->handle(), "PRAGMA user_version");
    return read.step() ? read.columnInt(0) : 0;
}

void Storage::setUserVersion(int version) { connection_->exec("PRAGMA user_version = " + std::to_string(version)); }

void Storage::syncSchema() { synchroniseSchema(*connection_, schema_); }

Statement Storage::selectWhere(const std::string& table, const std::string& condition) {
    const TableDef& def = schema_.table(table);
    std::string sql = "SELECT ";
    for (size_t i = 0; i < def.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += quoted(def.columns[i].name);
    }
    sql += " FROM " + quoted(def.name) + " WHERE " + condition;
    return Statement(connection_->handle(), sql, services_, &connection_->statements());
}

Statement Storage::prepareInsert(const std::string& table) {
    const TableDef& def = schema_.table(table);
    std::string names;
    std::string marks;
    for (const ColumnDef& column : def.columns) {
        if (column.primaryKey) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoted(column.name);
        marks += "?";
    }
    return Statement(connection_->handle(),
                     "INSERT INTO " + quoted(def.name) + " (" + names + ") VALUES (" + marks + ")", nullptr,
                     &connection_->statements());
}

Statement Storage::prepareUpdateById(const std::string& table) {
    const TableDef& def = schema_.table(table);
    std::string assignments;
    for (const ColumnDef& column : def.columns) {
        if (column.primaryKey) continue;
        if (!assignments.empty()) assignments += ", ";
        assignments += quoted(column.name) + " = ?";
    }
    return Statement(
        connection_->handle(),
        "UPDATE " + quoted(def.name) + " SET " + assignments + " WHERE " + quoted(primaryKeyName(def)) + " = ?",
        nullptr, &connection_->statements());
}

}  // namespace lxappaware::sqlite_helper
