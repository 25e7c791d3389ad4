#include "real_path.h"

#include <cstdlib>
#include <memory>

namespace lxsuite::catalog {

std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace lxsuite::catalog
