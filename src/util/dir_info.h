// Directory facts for the extended queries: creation time and tree size.
// Stateless; safe on any thread.
#pragma once
#include <cstdint>
#include <string>
#include "host/host_services.h"

namespace lxappaware {

// The creation time of the directory (or file) at `path`, FILETIME scale
// (100 ns since 1601-01-01 UTC), into *creation when non-null. false when
// nothing is there (not logged) or the time cannot be read (logged, level 4,
// through `services`).
bool SimpleGetDirUpdateTimes(const std::u16string& path, uint64_t* creation,
                             host::HostServices& services = host::HostServices::standard());

// Bytes of all regular files below `path`; 0 for an empty or unreadable
// folder. Symbolic links are not followed, so a walk always ends.
uint64_t getDirectorySize(const std::u16string& path);

}  // namespace lxappaware
