// What a catalogued application occupies on disk, for getAppUsageTime.
// Folder walks can be long; call them with no lock held.
#pragma once
#include <cstdint>
#include <string>
#include <lxsuite/catalog.h>
#include "host/host_services.h"

namespace lxappaware {

// The first "%appdata%" (exact case) replaced by `appData`, the user's
// roaming application-data folder; "" when the text needs it and it is empty.
std::string expandAppDataFolder(const std::string& folder, const std::string& appData);

// Bytes below the install folder plus each data folder. Empty or missing
// folders add nothing.
int64_t diskUsageOf(lxsuite::IApplication& app);

// Creation time of the install folder in ms since 1970; 0 when unknown.
// The log line of an unreadable time goes to `services`.
int64_t installFolderTimeOf(lxsuite::IApplication& app, host::HostServices& services);

}  // namespace lxappaware
