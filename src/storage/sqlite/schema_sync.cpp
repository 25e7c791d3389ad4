#include "storage/sqlite/schema_sync.h"

#include <algorithm>
#include "storage/sqlite/statement.h"

namespace lxappaware::sqlite_helper {

namespace {

std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

struct StoredColumn {
    std::string name;
    std::string type;
    bool notNull = false;
    bool primaryKey = false;
};

std::vector<StoredColumn> storedColumns(Connection& connection, const std::string& table) {
    Statement info(connection.handle(), "PRAGMA table_info(" + quoted(table) + ")");
    std::vector<StoredColumn> columns;
    while (info.step()) {
        // cid, name, type, notnull, dflt_value, pk
        columns.push_back({info.columnText(1), info.columnText(2), info.columnInt(3) != 0, info.columnInt(5) != 0});
    }
    return columns;
}

// Columns are matched by name: a table holding the same columns in another
// order is the same table, and every statement names its columns.
bool matches(const std::vector<StoredColumn>& stored, const TableDef& table) {
    if (stored.size() != table.columns.size()) return false;
    for (const ColumnDef& wanted : table.columns) {
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](const StoredColumn& column) { return column.name == wanted.name; });
        if (found == stored.end() || found->type != wanted.type || !found->notNull ||
            found->primaryKey != wanted.primaryKey)
            return false;
    }
    return true;
}

void synchroniseTable(Connection& connection, const TableDef& table) {
    const std::vector<StoredColumn> stored = storedColumns(connection, table.name);
    if (!stored.empty() && matches(stored, table)) return;
    if (!stored.empty()) connection.exec("DROP TABLE " + quoted(table.name));
    connection.exec(createTableSql(table));
}

}  // namespace

std::string createTableSql(const TableDef& table) {
    std::string sql = "CREATE TABLE " + quoted(table.name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& column = table.columns[i];
        if (i > 0) sql += ", ";
        sql += quoted(column.name) + " " + column.type;
        if (column.primaryKey) sql += " PRIMARY KEY AUTOINCREMENT";
        sql += " NOT NULL";
    }
    return sql + ")";
}

std::string createIndexSql(const IndexDef& index) {
    std::string sql = "CREATE INDEX IF NOT EXISTS " + quoted(index.name) + " ON " + quoted(index.table) + " (";
    for (size_t i = 0; i < index.columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += quoted(index.columns[i]);
    }
    return sql + ")";
}

void synchroniseSchema(Connection& connection, const Schema& schema) {
    for (auto it = schema.elements.rbegin(); it != schema.elements.rend(); ++it) {
        if (const auto* table = std::get_if<TableDef>(&*it))
            synchroniseTable(connection, *table);
        else
            connection.exec(createIndexSql(std::get<IndexDef>(*it)));
    }
}

}  // namespace lxappaware::sqlite_helper
