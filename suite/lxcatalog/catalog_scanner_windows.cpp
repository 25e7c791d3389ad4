#include "catalog_scanner.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "common/windows_text.h"
#include "platform/text.h"

namespace lxsuite::catalog {

namespace {

constexpr const wchar_t* kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// An install folder is walked this deep and this far at most: enough for
// the programs of an application, not a whole drive named by a bad entry.
constexpr int kMaxDepth = 4;
constexpr size_t kMaxEntriesPerFolder = 20000;

class RegistryKey {
public:
    RegistryKey(HKEY parent, const wchar_t* name, REGSAM view) {
        if (::RegOpenKeyExW(parent, name, 0, KEY_READ | view, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    ~RegistryKey() {
        if (key_) ::RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY get() const { return key_; }

    // A text value ("" when missing or not text); expandable text is
    // expanded.
    std::string text(const wchar_t* name) const {
        DWORD type = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > 65536) {
            return {};
        }
        std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
        if (::RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
            ERROR_SUCCESS) {
            return {};
        }
        value.resize(size / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        if (type == REG_EXPAND_SZ) {
            const DWORD needed = ::ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
            std::wstring expanded(needed, L'\0');
            if (needed > 0 && ::ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed) == needed) {
                expanded.resize(needed - 1);
                value = std::move(expanded);
            }
        }
        return fromWide(value);
    }

private:
    HKEY key_ = nullptr;
};

std::vector<std::wstring> subkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = sizeof name / sizeof name[0];
        const LONG result = ::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result == ERROR_SUCCESS) names.emplace_back(name, length);
    }
    return names;
}

bool endsWithExe(std::wstring_view name) {
    return name.size() > 4 && lxappaware::platform::asciiLowerCase(fromWide(name.substr(name.size() - 4))) == ".exe";
}

// The .exe files under `folder`; reparse points (links, junctions) are not
// entered, so a walk stays inside the install location.
void collectExecutables(const std::wstring& folder, int depth, std::vector<std::string>& found) {
    WIN32_FIND_DATAW entry{};
    HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    size_t seen = 0;
    do {
        const std::wstring_view name(entry.cFileName);
        if (name == L"." || name == L".." || ++seen > kMaxEntriesPerFolder) continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
        const std::wstring path = folder + L"\\" + entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (depth < kMaxDepth) collectExecutables(path, depth + 1, found);
        } else if (endsWithExe(name)) {
            found.push_back(fromWide(path));
        }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

CatalogScanner::CatalogScanner(ScanSources sources) : sources_(std::move(sources)) {}

// What Windows itself says is installed: the uninstall entries of the
// machine (both registry views) and of the user. An entry is an application
// when it has a display name and an install location holding programs.
bool CatalogScanner::scan(std::vector<CatalogEntry>& applications, std::string& error) const {
    applications.clear();
    struct Root {
        HKEY hive;
        REGSAM view;
    };
    const Root roots[] = {{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                          {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
                          {HKEY_CURRENT_USER, 0}};
    std::map<std::string, CatalogEntry> byId;  // sorted output; the first entry of an identifier wins
    bool anyRoot = false;
    for (const Root& root : roots) {
        const RegistryKey uninstall(root.hive, kUninstallKey, root.view);
        if (!uninstall.get()) continue;
        anyRoot = true;
        for (const std::wstring& name : subkeyNames(uninstall.get())) {
            const std::string id = fromWide(name);
            if (byId.count(id)) continue;
            const RegistryKey app(uninstall.get(), name.c_str(), root.view);
            if (!app.get()) continue;
            CatalogEntry entry;
            entry.id = id;
            entry.displayName = app.text(L"DisplayName");
            entry.installLocation = app.text(L"InstallLocation");
            while (entry.installLocation.size() > 3 &&
                   (entry.installLocation.back() == '\\' || entry.installLocation.back() == '/'))
                entry.installLocation.pop_back();
            if (entry.displayName.empty() || entry.installLocation.empty() || !isDirectory(entry.installLocation))
                continue;
            entry.displayIcon = app.text(L"DisplayIcon");
            entry.publisher = app.text(L"Publisher");
            entry.version = app.text(L"DisplayVersion");
            collectExecutables(toWide(entry.installLocation), 1, entry.executables);
            if (entry.executables.empty()) continue;
            std::sort(entry.executables.begin(), entry.executables.end());
            if (!sources_.appDataFolder.empty() && isDirectory(sources_.appDataFolder + "\\" + entry.displayName))
                entry.dataFolders.push_back("%appdata%\\" + entry.displayName);
            byId.emplace(id, std::move(entry));
        }
    }
    if (!anyRoot) {
        error = "cannot read the uninstall entries of the registry";
        return false;
    }
    for (auto& [id, entry] : byId) applications.push_back(std::move(entry));
    return true;
}

}  // namespace lxsuite::catalog
