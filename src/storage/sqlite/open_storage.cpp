#include "storage/sqlite/open_storage.h"

#include <sqlite3.h>
#include <cerrno>
#include <exception>
#include <set>
#include <system_error>
#include <utility>
#include <vector>
#include "host/host_services.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/storage_files.h"
#include "platform/text.h"
#include "storage/sqlite/open_database_files.h"
#include "storage/sqlite/sqlite_error.h"

namespace lxappaware::sqlite_helper {

namespace {

constexpr const char* kSource = "include/sqlite/sqlite3_open";
constexpr int kUnreadable = -1;
constexpr const char16_t* kDiscardMark = u".discard-";

void logError(host::HostServices& services, int line, const char* function, const std::string& text) {
    services.writeLog(host::LogLevel::Error, kSource, line, function, text);
}

// Only these prove the file useless: the key does not fit it or it is no
// database at all, or it is damaged. Every other failure (busy, locked,
// cannot open, I/O, full, no memory, read-only, permission, interrupted) is
// passing trouble, and a history must never be thrown away for it.
bool provesUnusable(const std::system_error& error) {
    if (error.code().category() != sqliteCategory()) return false;
    const int primary = error.code().value() & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The stored version, or kUnreadable when the file is proven unusable; any
// other failure is logged and thrown, leaving the storage unopened.
int readVersionWithKey(Storage& storage, const std::string& key, host::HostServices& services) {
    const auto logFailure = [&](const char* what) {
        logError(services, __LINE__, "sqlite_helper::open_storage",
                 host::formatLogText("open storage[", storage.path(), "], exception[", what, "]"));
    };
    try {
        if (!key.empty()) {
            storage.connection().setKey(key);
            storage.connection().setKdfIter(kKdfIterations);
        }
        return storage.readUserVersion();
    } catch (const std::system_error& error) {
        logFailure(error.what());
        if (provesUnusable(error)) return kUnreadable;
        throw;
    } catch (const std::exception& error) {
        logFailure(error.what());
        throw;
    }
}

void prepareHeld(Storage& storage, int storedVersion, int version) {
    storage.holdConnection();
    try {
        storage.connection().setJournalMode("WAL");
        if (storedVersion != version) storage.setUserVersion(version);
        storage.syncSchema();
    } catch (...) {
        storage.releaseHeld();
        throw;
    }
}

std::u16string asideName(const std::u16string& path, const std::string& uuid) {
    return path + kDiscardMark + platform::utf8ToUtf16(uuid);
}

// A connection of this process is asked first: probing the locks of others
// opens and closes descriptors, which would drop this process's own locks.
bool inUseElsewhere(const std::string& path) {
    if (const auto file = platform::fileIdentity(path); file && OpenDatabaseFiles::contains(*file)) return true;
    return platform::otherProcessUsesDatabase(path);
}

struct Move {
    std::string from;
    std::string to;
};

// Puts back what was moved, newest first, so a failed discard leaves the
// history as it found it.
void moveBack(const std::vector<Move>& moves, host::HostServices& services) {
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        const int error = platform::renameFile(it->to, it->from);
        if (error != 0)
            logError(services, __LINE__, "sqlite_helper::discard",
                     host::formatLogText("rename file[", it->from, "], error[", error, "]"));
    }
}

// Only the newest set aside is kept per history: older sets would pile up.
void removeOlderAsides(const std::u16string& path, const std::set<std::string>& keep, host::HostServices& services) {
    const std::string filePath = platform::utf16ToUtf8(path);
    const std::string name = platform::fileNamePart(filePath);
    const std::string folder =
        filePath.size() > name.size() ? filePath.substr(0, filePath.size() - name.size() - 1) : std::string(".");
    std::vector<platform::DirectoryEntry> entries;
    if (platform::listDirectory(folder, entries) != 0) return;
    std::vector<std::string> prefixes;
    for (const char* companion : {"", "-wal", "-shm"})
        prefixes.push_back(name + companion + platform::utf16ToUtf8(kDiscardMark));
    for (const platform::DirectoryEntry& entry : entries) {
        bool aside = false;
        for (const std::string& prefix : prefixes) aside = aside || entry.name.rfind(prefix, 0) == 0;
        const std::string full = platform::joinPath(folder, entry.name);
        if (!aside || entry.isDirectory || keep.count(full) != 0) continue;
        const int error = platform::removeFile(full);
        if (error != 0)
            logError(services, __LINE__, "sqlite_helper::discard",
                     host::formatLogText("delete file[", full, "], error[", error, "]"));
    }
}

}  // namespace

void open_storage(Storage& storage, const std::string& key, int version, host::HostServices& services) {
    const int storedVersion = readVersionWithKey(storage, key, services);
    if (storedVersion != version && storedVersion != 0) {
        logError(services, __LINE__, "sqlite_helper::open_storage",
                 host::formatLogText("storage[", storage.path(), "] version[", storedVersion, "], mismatch with[",
                                     version, "], discard"));
        // Going on with the old file would stamp it and rebuild its tables
        // empty; the history stays as it is and the next operation retries.
        if (!discard(platform::utf8ToUtf16(storage.path()), services))
            throw std::system_error(SQLITE_BUSY, sqliteCategory(),
                                    "unusable history kept in place: in use or cannot be set aside");
    }
    prepareHeld(storage, storedVersion, version);
}

bool discard(const std::u16string& path, host::HostServices& services) {
    const std::string uuid = services.generateUuid();
    const std::string file = platform::utf16ToUtf8(path);
    if (inUseElsewhere(file)) {
        // Linux lets an open file be renamed or unlinked; its holder would
        // then write into a file without a name.
        logError(services, __LINE__, "sqlite_helper::discard",
                 host::formatLogText("delete file[", file, "], error[", EBUSY, "]"));
        logError(
            services, __LINE__, "sqlite_helper::discard",
            host::formatLogText("rename file[", platform::utf16ToUtf8(asideName(path, uuid)), "], error[", EBUSY, "]"));
        return false;
    }
    // The companions go first, as they would be deleted; all three or none.
    std::vector<Move> moves;
    std::set<std::string> kept;
    for (const char16_t* companion : {u"-shm", u"-wal", u""}) {
        const std::u16string part = path + companion;
        const std::string from = platform::utf16ToUtf8(part);
        if (!platform::entryExists(from)) continue;
        if (!discard_impl(part, uuid, services)) {
            moveBack(moves, services);
            return false;
        }
        moves.push_back({from, platform::utf16ToUtf8(asideName(part, uuid))});
        kept.insert(moves.back().to);
    }
    if (moves.empty()) return true;
    logError(
        services, __LINE__, "sqlite_helper::discard",
        host::formatLogText("storage[", file, "] set aside as[", platform::utf16ToUtf8(asideName(path, uuid)), "]"));
    removeOlderAsides(path, kept, services);
    return true;
}

bool discard_impl(const std::u16string& path, const std::string& uuid, host::HostServices& services) {
    const std::string utf8Path = platform::utf16ToUtf8(path);
    if (!platform::entryExists(utf8Path)) return true;
    const std::string aside = platform::utf16ToUtf8(asideName(path, uuid));
    const int renameError = platform::renameFile(utf8Path, aside);
    if (renameError == 0) return true;
    logError(services, __LINE__, "sqlite_helper::discard_impl",
             host::formatLogText("rename file[", aside, "], error[", renameError, "]"));
    return false;
}

}  // namespace lxappaware::sqlite_helper
