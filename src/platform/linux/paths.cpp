#include "platform/paths.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>

namespace lxappaware::platform {

namespace {

template <class S>
S joinWith(const S& a, const S& b, typename S::value_type separator) {
    if (a.empty() || b.empty()) return a;
    S joined = a;
    joined.push_back(separator);
    joined.append(b);
    return joined;
}

// mkdir -p; existing folders are fine.
void makeFolderChain(const std::string& path) {
    if (path.empty()) return;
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

std::u16string joinPath(const std::u16string& a, const std::u16string& b) {
    return joinWith(a, b, u'/');
}

std::string joinPath(const std::string& a, const std::string& b) {
    return joinWith(a, b, '/');
}

std::u16string fileNamePart(const std::u16string& path) {
    const auto slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::string userAppDataFolder() {
    std::string folder = environment("XDG_CONFIG_HOME");
    if (folder.empty()) {
        const std::string home = environment("HOME");
        if (home.empty()) return {};
        folder = home + "/.config";
    }
    makeFolderChain(folder);
    return folder;
}

}  // namespace lxappaware::platform
