// The lock name of a database file: "Global\VOK-LOCK-" and the fingerprint
// of the path with its ASCII letters lower-cased (other characters kept, so
// paths that differ only in non-ASCII case get different names).
#pragma once
#include <string>
#include "host/host_services.h"

namespace lxappaware {

// The fingerprint and the log line come from `services`.
std::u16string makeDatabaseLockName(const std::u16string& path,
                                    host::HostServices& services = host::HostServices::standard());

}  // namespace lxappaware
