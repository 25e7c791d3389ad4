/*
 * Builds a folder path one level at a time, from the outermost part inward, then judges success by
 * looking at the full path.
 */
#include "directories.h"

#include <sys/stat.h>

#include <cerrno>

namespace lxsuite {

namespace {
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

bool createDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // For "/a/b" this tries "/a", then "/a/b"; starting at 1 skips the root.
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        std::string prefix = path.substr(0, pos);
        // EEXIST may also mean a plain file, which the final isDirectory turns into false.
        if (!prefix.empty() && prefix.back() != '/' && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (pos == std::string::npos) {
            break;
        }
    }
    return isDirectory(path);
}

}  // namespace lxsuite
