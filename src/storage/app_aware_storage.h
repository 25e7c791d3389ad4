// The schema of the history database: five tables and five indexes, declared
// in the order the storage is made from.
#pragma once
#include <string>
#include "storage/sqlite/storage.h"

namespace lxappaware {

inline constexpr int kAppAwareSchemaVersion = 2;

sqlite_helper::Schema appAwareSchema();

// The storage of the file at `path` (UTF-16, converted to UTF-8); nothing is
// opened or created.
sqlite_helper::Storage makeAppAwareStorage(const std::u16string& path);

}  // namespace lxappaware
