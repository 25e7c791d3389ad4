// The seed of the current suite home as a NUL-terminated text that stays
// valid for the life of the process (callers keep the pointer).
#pragma once

namespace lxsuite::base {

// null when Config/seed is unreadable or empty.
const char* currentSecuritySeed();

}  // namespace lxsuite::base
