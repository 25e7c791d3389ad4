// The canonical absolute form of a path (links and ".." resolved), "" when it
// does not exist.
#pragma once
#include <string>

namespace lxsuite::catalog {

std::string realPath(const std::string& path);

}  // namespace lxsuite::catalog
