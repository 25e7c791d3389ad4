/*
 * Builds and splits slash-separated paths and finds the user's configuration folder. That folder
 * is XDG_CONFIG_HOME when set and not empty, else ".config" under HOME, and it is created on the
 * way.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>

namespace lxappaware::platform {

namespace {

// mkdir -p; existing folders are fine.
void makeFolderChain(const std::string& path) {
    if (path.empty()) return;
    // Starting at 1 skips the empty prefix before a leading slash: "/a/b" makes "/a", then "/a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            const std::string prefix = path.substr(0, pos);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
        }
    }
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

const char kPathSeparator = '/';

std::string joinPath(const std::string& a, const std::string& b) {
    // An empty a stays empty even when b is set; joining would give "/b", a path at the root.
    if (a.empty() || b.empty()) return a;
    std::string joined = a;
    joined.push_back(kPathSeparator);
    joined.append(b);
    return joined;
}

std::string fileNamePart(const std::string& path) {
    const auto slash = path.rfind(kPathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string userAppDataFolder() {
    std::string folder = environment("XDG_CONFIG_HOME");
    if (folder.empty()) {
        const std::string home = environment("HOME");
        if (home.empty()) return {};
        folder = home + "/.config";
    }
    // Creation failures are not reported: the path is returned whether or not the folder exists.
    makeFolderChain(folder);
    return folder;
}

}  // namespace lxappaware::platform
