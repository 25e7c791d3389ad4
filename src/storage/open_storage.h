// Opening an encrypted, versioned storage. Log lines carry the source tag
// "include/sqlite/sqlite3_open"; the key never reaches a log.
#pragma once
#include <string>
#include "storage/storage.h"

namespace lxappaware::sqlite_helper {

inline constexpr int kKdfIterations = 10000;

// Applies the key (when not empty) and the iteration count, reads the
// version and discards a file that is unreadable or of another version than
// `version` (0, a new file, is accepted); then holds the connection, sets WAL,
// stamps the version and synchronises the schema. A failure of those last
// steps releases the connection again and is thrown, so the next call starts
// over instead of using a half-prepared file.
void open_storage(Storage& storage, const std::string& key, int version);

// Removes "-shm", "-wal", then the file itself; what cannot be removed is
// moved aside under ".discard-<uuid>".
void discard(const std::u16string& path);
// true when nothing is left in the way at `path`.
bool discard_impl(const std::u16string& path, const std::string& uuid);

}  // namespace lxappaware::sqlite_helper
