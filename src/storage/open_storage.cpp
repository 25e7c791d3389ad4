#include "storage/open_storage.h"

#include <exception>
#include "host/base_library.h"
#include "host/log.h"
#include "platform/storage_files.h"
#include "platform/text.h"

namespace lxappaware::sqlite_helper {

namespace {

constexpr const char* kSource = "include/sqlite/sqlite3_open";

int readVersionWithKey(Storage& storage, const std::string& key) {
    try {
        if (!key.empty()) {
            storage.connection().setKey(key);
            storage.connection().setKdfIter(kKdfIterations);
        }
        return storage.readUserVersion();
    } catch (const std::exception& error) {
        host::writeLog(host::LogLevel::Error, kSource, __LINE__, "sqlite_helper::open_storage",
                       host::formatLogText("open storage[", storage.path(), "], exception[", error.what(), "]"));
        return -1;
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

}  // namespace

void open_storage(Storage& storage, const std::string& key, int version) {
    const int storedVersion = readVersionWithKey(storage, key);
    if (storedVersion != version && storedVersion != 0) {
        host::writeLog(host::LogLevel::Error, kSource, __LINE__, "sqlite_helper::open_storage",
                       host::formatLogText("storage[", storage.path(), "] version[", storedVersion,
                                           "], mismatch with[", version, "], discard"));
        discard(platform::utf8ToUtf16(storage.path()));
    }
    prepareHeld(storage, storedVersion, version);
}

void discard(const std::u16string& path) {
    const std::string uuid = host::generateUuid();
    discard_impl(path + u"-shm", uuid);
    discard_impl(path + u"-wal", uuid);
    discard_impl(path, uuid);
}

bool discard_impl(const std::u16string& path, const std::string& uuid) {
    const std::string utf8Path = platform::utf16ToUtf8(path);
    if (!platform::entryExists(utf8Path)) return true;
    const int removeError = platform::removeFile(utf8Path);
    if (removeError == 0) return true;
    host::writeLog(host::LogLevel::Error, kSource, __LINE__, "sqlite_helper::discard_impl",
                   host::formatLogText("delete file[", utf8Path, "], error[", removeError, "]"));
    const std::string aside = platform::utf16ToUtf8(path + u".discard-" + platform::utf8ToUtf16(uuid));
    const int renameError = platform::renameFile(utf8Path, aside);
    if (renameError == 0) return true;
    host::writeLog(host::LogLevel::Error, kSource, __LINE__, "sqlite_helper::discard_impl",
                   host::formatLogText("rename file[", aside, "], error[", renameError, "]"));
    return false;
}

}  // namespace lxappaware::sqlite_helper
