// Directory facts for the extended queries: creation time and tree size.
// Stateless; safe on any thread.
#pragma once
#include <cstdint>
#include <string>
#include "host/host_services.h"

namespace lxappaware {

// The creation time of the directory (or file) at `path`, ms since
// 1970-01-01 UTC, into *creationMillis when non-null. false when nothing is
// there (not logged) or the time cannot be read (logged, level 4, through
// `services`).
bool SimpleGetDirUpdateTimes(const std::string& path, int64_t* creationMillis,
                             host::HostServices& services = host::HostServices::standard());

// Bytes of all regular files below `path`; 0 for an empty or unreadable
// folder. Symbolic links are not followed, so a walk always ends.
uint64_t getDirectorySize(const std::string& path);

}  // namespace lxappaware
