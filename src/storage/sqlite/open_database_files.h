// The database files this process has open through a Connection. Other
// processes show their use through SQLite's file locks, but POSIX locks are
// per process: a discard must ask here for the connections of its own.
#pragma once
#include "platform/storage_files.h"

namespace lxappaware::sqlite_helper {

class OpenDatabaseFiles {
public:
    static void add(const platform::FileIdentity& file) noexcept;
    // Undoes one add().
    static void remove(const platform::FileIdentity& file) noexcept;
    static bool contains(const platform::FileIdentity& file);
};

}  // namespace lxappaware::sqlite_helper
