// Random (version 4) UUIDs.
#pragma once
#include <optional>
#include <string>

namespace lxsuite::base {

// 36 lower-case characters, e.g. "3f2b8c1e-9d4a-4e6b-8f1a-2c3d4e5f6a7b";
// nullopt when the random source fails.
std::optional<std::string> randomUuid();

}  // namespace lxsuite::base
