// Brings a database in line with a schema, without preserving rows:
// - a missing table is created; a table whose stored columns differ in name,
//   declared type, NOT NULL or primary key is dropped and created empty;
//   a matching table keeps its rows. Columns are compared by name, so the
//   same columns in another order still match;
// - a missing index is created; an existing index of that name is kept as it
//   is, whatever it covers.
#pragma once
#include "storage/sqlite/connection.h"
#include "storage/sqlite/schema.h"

namespace lxappaware::sqlite_helper {

// The connection must be open. Throws std::system_error.
void synchroniseSchema(Connection& connection, const Schema& schema);

// The statements, exposed for tests that craft files.
std::string createTableSql(const TableDef& table);
std::string createIndexSql(const IndexDef& index);

}  // namespace lxappaware::sqlite_helper
