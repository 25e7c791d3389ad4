// Writing the tool's files.
#pragma once
#include <string>
#include <sys/types.h>

namespace lxsuite::tool {

// Writes beside `path`, then renames over it, so readers see the old or the
// new file, never a part. false with `error` set.
bool writeFileAtomically(const std::string& path, const std::string& contents, mode_t mode, std::string& error);

// `count` random bytes as lower-case hex; "" when no randomness is available.
std::string randomHex(size_t count);
// A random UUID (version 4); "" when no randomness is available.
std::string randomUuid();

}  // namespace lxsuite::tool
