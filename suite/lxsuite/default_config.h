// The threshold configuration that init writes when there is none.
#pragma once
#include <string>
#include <vector>

namespace lxsuite::tool {

// Application limits apply to `appIds` (joined by commas in AppID).
std::string defaultAppAwareXml(const std::vector<std::string>& appIds);

}  // namespace lxsuite::tool
