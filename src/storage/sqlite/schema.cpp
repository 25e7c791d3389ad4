#include "storage/sqlite/schema.h"

#include <stdexcept>

namespace lxappaware::sqlite_helper {

const TableDef& Schema::table(const std::string& name) const {
    for (const SchemaElement& element : elements) {
        if (const auto* table = std::get_if<TableDef>(&element); table && table->name == name) return *table;
    }
    throw std::out_of_range("no table " + name + " in the schema");
}

}  // namespace lxappaware::sqlite_helper
