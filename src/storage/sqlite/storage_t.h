// An encrypted, versioned storage shared by many processes: the storage, its
// inter-process lock, and an accessor that opens the file on first use.
// Callers hold `lock` around every use of get_storage() and of the storage.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include "host/host_services.h"
#include "storage/sqlite/open_storage.h"

namespace lxappaware::sqlite_helper {

template <class StorageType, int Version, class Lock>
class storage_t {
public:
    // Opens nothing and touches no file; the lock is created now. `services`
    // must outlive the object.
    storage_t(StorageType made, const std::u16string& lockName, std::string key, host::HostServices& services)
        : services_(services),
          storage(std::move(made)),
          lock(lockName, services),
          storageFactory([this, key = std::move(key)]() -> StorageType& { return get_storage_impl(key); }) {
        storage.logThrough(services);
    }

    // The connection is closed under the lock: a WAL checkpoint on close
    // must not meet another process's transaction.
    ~storage_t() {
        storageFactory = nullptr;
        lock.lock();
        storage.releaseHeld();
        lock.unlock();
    }
    storage_t(const storage_t&) = delete;
    storage_t& operator=(const storage_t&) = delete;

    // The storage, opened on first use (open_storage); throws what the open
    // throws. The caller holds `lock`.
    StorageType& get_storage() { return storageFactory(); }

protected:
    StorageType& get_storage_impl(const std::string& key) {
        if (storage.isHeld()) return storage;
        services_.writeLog(host::LogLevel::Info, "include/sqlite/sqlite3_open", __LINE__,
                           "sqlite_helper::storage_t::get_storage_impl",
                           host::formatLogText("open sqlite file[", storage.path(), "]"));
        open_storage(storage, key, Version, services_);
        return storage;
    }

    host::HostServices& services_;
    StorageType storage;
    Lock lock;
    std::function<StorageType&()> storageFactory;
};

}  // namespace lxappaware::sqlite_helper
