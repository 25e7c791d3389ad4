// Opening an encrypted, versioned storage. Log lines carry the source tag
// "include/sqlite/sqlite3_open"; the key never reaches a log.
#pragma once
#include <string>
#include "host/host_services.h"
#include "storage/sqlite/storage.h"

namespace lxappaware::sqlite_helper {

inline constexpr int kKdfIterations = 10000;

// Applies the key (when not empty) and the iteration count, reads the
// version and discards a file proven unusable: the key does not fit or it is
// not a database, it is damaged, or it holds another version than `version`
// (0, a new file, is accepted). Any other failure of the key or the version
// read is logged and thrown, and nothing is discarded. Then holds the
// connection, sets WAL, stamps the version and synchronises the schema. A
// failure of those last steps releases the connection again and is thrown,
// so the next call starts over instead of using a half-prepared file. A
// discard that cannot be done throws too, leaving the file in place. The
// lines and the uuid of a discard come from `services`.
void open_storage(Storage& storage, const std::string& key, int version, host::HostServices& services);

// Sets "-shm", "-wal" and the file itself aside under ".discard-<uuid>", all
// three or none, and then removes the sets aside before, so a history keeps
// only its newest. A file that another connection (of any process) has open
// is left alone. true when nothing is left in the way at `path`.
bool discard(const std::u16string& path, host::HostServices& services);
// Moves one file aside under ".discard-<uuid>"; true when nothing is left in
// the way at `path`.
bool discard_impl(const std::u16string& path, const std::string& uuid, host::HostServices& services);

}  // namespace lxappaware::sqlite_helper
