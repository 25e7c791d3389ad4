// Whole-file reads and atomic replacement for the suite's small files.
#pragma once
#include <sys/types.h>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lxsuite {

// nullopt (reason in `error`) when the file cannot be read or exceeds
// `maxBytes`.
std::optional<std::string> readFileBytes(const std::string& path, size_t maxBytes, std::string& error);

// Writes a temporary file beside `path` (with `mode`), syncs it and renames
// it over `path`, so readers see the old or the new file, never a mix.
bool replaceFileAtomically(const std::string& path, const std::string& data, std::string& error, mode_t mode = 0600);

// Writes all of `data` to `fd`, retrying short and interrupted writes.
bool writeAllBytes(int fd, std::string_view data);

}  // namespace lxsuite
