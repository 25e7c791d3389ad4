// The key of an account's database, derived at run time from the security
// seed, a fixed identifier and the account identifier; it is never stored
// and never logged.
#pragma once
#include <optional>
#include <string>
#include "host/host_services.h"

namespace lxappaware {

// nullopt when the seed or a fingerprint cannot be had: the key must never
// silently become another one (or none). Seed and fingerprints come from
// `services`.
std::optional<std::string> makeDatabaseKey(const std::string& accountId,
                                           host::HostServices& services = host::HostServices::standard());

}  // namespace lxappaware
