// Builds the catalogue of the software installed on this machine from Debian's
// package database and the desktop entries.
//
// An application is an installed package with at least one executable: a
// regular executable file the package lists in a bin/ or sbin/ folder (links
// are left to the package that owns their target), recorded under its real
// path. A desktop entry whose Exec program is one of a package's executables
// gives that package its display name and icon.
#pragma once
#include <istream>
#include <map>
#include <string>
#include <vector>
#include "catalog_entry.h"

namespace lxsuite::catalog {

struct ScanSources {
    std::string dpkgStatus = "/var/lib/dpkg/status";
    std::string dpkgInfoDir = "/var/lib/dpkg/info";
    std::vector<std::string> desktopDirs = {"/usr/share/applications"};
    // Where Exec programs without a folder are looked for, in order.
    std::vector<std::string> programPath = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                            "/usr/bin",        "/sbin",          "/bin"};
    // The folder "%appdata%" stands for; a package gets "%appdata%/<name>" as
    // data folder when that folder exists. Empty: no data folders.
    std::string appDataFolder;
};

class CatalogScanner {
public:
    explicit CatalogScanner(ScanSources sources = {});

    // The applications, sorted by identifier. false with a one-line reason
    // when the package database cannot be read.
    bool scan(std::vector<CatalogEntry>& applications, std::string& error) const;

private:
    // Every installed package with an executable, by identifier.
    std::map<std::string, CatalogEntry> packagesWithExecutables(std::istream& status) const;
    // Display name and icon from the first desktop entry that runs one of
    // an application's executables.
    void nameFromDesktopEntries(std::map<std::string, CatalogEntry>& byId) const;
    // The real path of a desktop entry's program; "" when not found.
    std::string resolveProgram(const std::string& program) const;

    ScanSources sources_;
};

}  // namespace lxsuite::catalog
