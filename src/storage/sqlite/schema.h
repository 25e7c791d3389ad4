// A database schema as data: tables (every column NOT NULL, no defaults; the
// primary key is an AUTOINCREMENT integer) and plain indexes, in the order
// they are declared. Synchronisation handles them in reverse order.
#pragma once
#include <string>
#include <variant>
#include <vector>

namespace lxappaware::sqlite_helper {

struct ColumnDef {
    std::string name;
    std::string type;  // declared type, compared exactly
    bool primaryKey = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
};

struct IndexDef {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
};

using SchemaElement = std::variant<TableDef, IndexDef>;

struct Schema {
    std::vector<SchemaElement> elements;

    // The table of that name; throws std::out_of_range when there is none.
    const TableDef& table(const std::string& name) const;
};

}  // namespace lxappaware::sqlite_helper
