#include "catalog_scanner.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

#include "real_path.h"

namespace lxsuite::catalog {
namespace {

struct Package {
    std::string name;
    std::string architecture;
    std::string maintainer;
    std::string version;
    bool installed = false;
};

struct DesktopEntry {
    std::string name;
    std::string icon;
    std::string exec;
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExecutableFile(const std::string& path, bool followLinks) {
    struct stat st {};
    int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return rc == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The installed packages of a dpkg status file, in file order.
std::vector<Package> readInstalledPackages(std::istream& in) {
    std::vector<Package> out;
    Package current;
    auto finish = [&] {
        if (current.installed && !current.name.empty()) out.push_back(current);
        current = Package{};
    };
    std::string line;
    while (std::getline(in, line)) {
        if (trim(line).empty()) {
            finish();
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') continue;  // continuation of a long field
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string_view field(line.data(), colon);
        std::string value = trim(std::string_view(line).substr(colon + 1));
        if (field == "Package")
            current.name = value;
        else if (field == "Architecture")
            current.architecture = value;
        else if (field == "Maintainer")
            current.maintainer = value;
        else if (field == "Version")
            current.version = value;
        else if (field == "Status")
            current.installed = value.size() >= 10 && value.compare(value.size() - 10, 10, " installed") == 0;
    }
    finish();
    return out;
}

// Every path the package's file list names, in list order.
std::vector<std::string> packageFiles(const std::string& infoDir, const Package& package) {
    std::ifstream list(infoDir + "/" + package.name + ".list");
    if (!list) list.open(infoDir + "/" + package.name + ":" + package.architecture + ".list");
    std::vector<std::string> out;
    std::string path;
    while (std::getline(list, path)) {
        if (!path.empty() && path[0] == '/') out.push_back(std::move(path));
    }
    return out;
}

// The package's own executables in bin/ and sbin/ folders, as real paths.
std::vector<std::string> packageExecutables(const std::vector<std::string>& files) {
    std::vector<std::string> out;
    for (const auto& path : files) {
        std::string folder = baseName(parentFolder(path));
        if (folder != "bin" && folder != "sbin") continue;
        if (!isExecutableFile(path, false)) continue;
        std::string real = realPath(path);
        if (!real.empty() && std::find(out.begin(), out.end(), real) == out.end()) out.push_back(std::move(real));
    }
    return out;
}

// Rank of a folder that holds packages' own folders (lower is better), or -1.
int packageHomeRank(const std::string& folder) {
    std::string kind = baseName(folder);
    // A multiarch folder under lib, such as lib/x86_64-linux-gnu.
    if (kind.find("-linux-") != std::string::npos && baseName(parentFolder(folder)) == "lib") kind = "lib";
    static const char* const kRanked[] = {"opt", "lib", "libexec", "share"};
    for (int rank = 0; rank < 4; ++rank)
        if (kind == kRanked[rank]) return rank;
    return -1;
}

// The package's own folder, as a real path: a folder named after the package
// directly under an opt, lib, libexec or share folder; "" when it has none.
// Shared folders such as /usr/bin or / are never taken: their size would
// count every other program too. Variable and configuration data (/var,
// /etc) is not where a program is installed.
std::string packageFolder(const std::vector<std::string>& files, const std::string& name) {
    std::string best;
    int bestRank = 99;
    for (const auto& path : files) {
        for (std::string folder = path; folder.size() > 1; folder = parentFolder(folder)) {
            if (baseName(folder) != name || startsWith(folder, "/var/") || startsWith(folder, "/etc/")) continue;
            int rank = packageHomeRank(parentFolder(folder));
            if (rank >= 0 && rank < bestRank && isDirectory(folder)) {
                best = folder;
                bestRank = rank;
            }
        }
    }
    return best.empty() ? best : realPath(best);
}

DesktopEntry readDesktopEntry(const std::string& file) {
    DesktopEntry entry;
    std::ifstream in(file);
    std::string line;
    bool inMainGroup = false;
    bool application = true;
    while (std::getline(in, line)) {
        std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        if (text[0] == '[') {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        std::string key = trim(std::string_view(text).substr(0, equals));
        std::string value = trim(std::string_view(text).substr(equals + 1));
        if (key == "Name")
            entry.name = value;
        else if (key == "Icon")
            entry.icon = value;
        else if (key == "Exec")
            entry.exec = value;
        else if (key == "Type")
            application = value == "Application";
    }
    if (!application) entry.exec.clear();
    return entry;
}

// The words of an Exec line; double quotes group, a backslash inside them
// escapes the next character.
std::vector<std::string> execWords(const std::string& exec) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// The program an Exec line starts, past an "env VAR=value ..." prefix.
std::string execProgram(const std::string& exec) {
    auto words = execWords(exec);
    size_t i = 0;
    if (i < words.size() && words[i] == "env") {
        ++i;
        while (i < words.size() && (words[i].find('=') != std::string::npos || startsWith(words[i], "-"))) ++i;
    }
    return i < words.size() ? words[i] : std::string();
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::vector<std::string> desktopFiles(const std::string& folder) {
    std::vector<std::string> out;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return out;
    while (dirent* item = ::readdir(dir.get())) {
        std::string name = item->d_name;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) out.push_back(folder + "/" + name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

CatalogScanner::CatalogScanner(ScanSources sources) : sources_(std::move(sources)) {}

bool CatalogScanner::scan(std::vector<CatalogEntry>& applications, std::string& error) const {
    applications.clear();
    std::ifstream status(sources_.dpkgStatus);
    if (!status) {
        error = "cannot read the package database " + sources_.dpkgStatus;
        return false;
    }
    std::map<std::string, CatalogEntry> byId = packagesWithExecutables(status);
    nameFromDesktopEntries(byId);
    for (auto& [id, entry] : byId) applications.push_back(std::move(entry));
    return true;
}

std::map<std::string, CatalogEntry> CatalogScanner::packagesWithExecutables(std::istream& status) const {
    std::map<std::string, CatalogEntry> byId;  // sorted output, one entry per package name
    for (const Package& package : readInstalledPackages(status)) {
        const auto files = packageFiles(sources_.dpkgInfoDir, package);
        auto executables = packageExecutables(files);
        if (executables.empty()) continue;
        auto [it, fresh] = byId.try_emplace(package.name);
        CatalogEntry& entry = it->second;
        if (fresh) {
            entry.id = package.name;
            entry.displayName = package.name;
            entry.publisher = package.maintainer;
            entry.version = package.version;
            entry.installLocation = packageFolder(files, package.name);
            if (!sources_.appDataFolder.empty() && isDirectory(sources_.appDataFolder + "/" + package.name))
                entry.dataFolders.push_back("%appdata%/" + package.name);
        }
        for (auto& path : executables)  // a package installed for two architectures
            if (std::find(entry.executables.begin(), entry.executables.end(), path) == entry.executables.end())
                entry.executables.push_back(std::move(path));
    }
    return byId;
}

std::string CatalogScanner::resolveProgram(const std::string& program) const {
    if (program.find('/') != std::string::npos) return realPath(program);
    for (const auto& dir : sources_.programPath) {
        const std::string candidate = dir + "/" + program;
        if (isExecutableFile(candidate, true)) return realPath(candidate);
    }
    return "";
}

void CatalogScanner::nameFromDesktopEntries(std::map<std::string, CatalogEntry>& byId) const {
    std::unordered_map<std::string, CatalogEntry*> byExecutable;
    for (auto& [id, entry] : byId) {
        for (const auto& path : entry.executables) byExecutable.emplace(path, &entry);
    }
    std::unordered_set<const CatalogEntry*> named;
    for (const auto& folder : sources_.desktopDirs) {
        for (const auto& file : desktopFiles(folder)) {
            DesktopEntry desktop = readDesktopEntry(file);
            const std::string program = execProgram(desktop.exec);
            if (program.empty()) continue;
            auto match = byExecutable.find(resolveProgram(program));
            if (match == byExecutable.end() || !named.insert(match->second).second) continue;
            if (!desktop.name.empty()) match->second->displayName = desktop.name;
            match->second->displayIcon = desktop.icon;
        }
    }
}

}  // namespace lxsuite::catalog
