// The process-wide software catalogue behind GetLocalAppCenter and
// GetLocalAppCenterEx, read from <suite home>/Config/catalog.json.
//
// Every call checks the file (path, identity, size, modification time) and
// loads it again when any of them changed, so a new suite home or a rewritten
// file is seen at once. A file modified within the last moments may be
// rewritten again without any of them changing (timestamps are coarse), so
// such a file is compared by content too. A missing or malformed file is an
// empty catalogue.
//
// Lookups hand out borrowed pointers. After a reload the previous load is kept
// for a grace period before its references are dropped, so a pointer that
// another thread has just been given stays valid until it takes its own
// reference; an object someone holds lives on after that.
//
// Within a lookup batch of a thread (beginBatch .. endBatch) that thread's
// calls use the load current at the batch's start and do not check the file.
//
// Safe to call from any number of threads.
#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <lxsuite/catalog.h>
#include "catalog_snapshot.h"

namespace lxsuite::catalog {

class LocalAppCenter final : public ILocalAppCenter, public ILocalAppCenterEx {
public:
    static LocalAppCenter& instance();  // never destroyed

    LocalAppCenter() = default;
    LocalAppCenter(const LocalAppCenter&) = delete;
    LocalAppCenter& operator=(const LocalAppCenter&) = delete;

    int32_t count() override;
    IApplication* at(int32_t index) override;
    // Exact bytes first, then the path's real path when that differs.
    IApplication* findByPath(const char* utf8Path) override;
    void reload() override;                              // reads the file even when it looks unchanged
    IApplication* findById(const char* appId) override;  // both interfaces

    // Nestable; never throw.
    void beginBatch();
    void endBatch();

private:
    struct FileKey {
        std::string path;
        bool exists = false;
        uint64_t device = 0;
        uint64_t inode = 0;  // the file index on Windows
        int64_t size = 0;
        int64_t mtimeNs = 0;
        bool operator==(const FileKey&) const = default;
    };
    using Clock = std::chrono::steady_clock;

    static FileKey currentKey();
    static bool recentlyModified(const FileKey& key);
    bool isCurrent(const FileKey& key) const;  // stateMutex_ held
    std::shared_ptr<const CatalogSnapshot> snapshot(bool force = false);
    void install(std::shared_ptr<const CatalogSnapshot> next, FileKey key, size_t textHash);

    std::mutex loadMutex_;   // one load at a time
    std::mutex stateMutex_;  // guards the members below; never held while loading
    std::shared_ptr<const CatalogSnapshot> current_;
    FileKey currentKey_;
    size_t currentHash_ = 0;  // of the text the current load was made from
    std::vector<std::pair<std::shared_ptr<const CatalogSnapshot>, Clock::time_point>> retired_;
};

}  // namespace lxsuite::catalog
