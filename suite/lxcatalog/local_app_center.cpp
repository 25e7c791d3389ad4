#include "local_app_center.h"


#include "catalog_file.h"
#include "real_path.h"

namespace lxsuite::catalog {
namespace {

// Long enough for any caller to take its reference after a lookup.
constexpr auto kRetiredGrace = std::chrono::seconds(30);
// Longer than the timestamp granularity of common file systems.
constexpr auto kRecentWrite = std::chrono::milliseconds(100);

// The load a batch of this thread holds, and how deeply batches are nested.
struct Batch {
    std::shared_ptr<const CatalogSnapshot> snapshot;
    int depth = 0;
};
thread_local Batch t_batch;

}  // namespace

LocalAppCenter& LocalAppCenter::instance() {
    // Deliberately leaked: monitor threads may still look up while the
    // process runs its exit handlers.
    static LocalAppCenter* center = new LocalAppCenter();
    return *center;
}

bool LocalAppCenter::recentlyModified(const FileKey& key) {
    if (!key.exists) return false;
    int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    int64_t window = std::chrono::duration_cast<std::chrono::nanoseconds>(kRecentWrite).count();
    return key.mtimeNs > now - window && key.mtimeNs < now + window;
}

bool LocalAppCenter::isCurrent(const FileKey& key) const { return current_ && currentKey_ == key; }

std::shared_ptr<const CatalogSnapshot> LocalAppCenter::snapshot(bool force) {
    if (!force && t_batch.snapshot) return t_batch.snapshot;
    FileKey key = currentKey();
    bool recent = recentlyModified(key);
    if (!force && !recent) {
        std::lock_guard lock(stateMutex_);
        if (isCurrent(key)) return current_;
    }
    std::lock_guard loading(loadMutex_);
    if (!force && !recent) {
        // Another thread may have loaded this very version while we waited.
        std::lock_guard lock(stateMutex_);
        if (isCurrent(key)) return current_;
    }
    // The key is taken before the read: a write racing with it shows up as a
    // changed key at the next call and is loaded then.
    std::string text;
    if (key.exists && !readCatalogText(key.path, text)) text.clear();
    size_t hash = std::hash<std::string>{}(text);
    if (!force) {
        std::lock_guard lock(stateMutex_);
        if (isCurrent(key) && currentHash_ == hash) return current_;
    }
    auto next = std::make_shared<const CatalogSnapshot>(parseCatalog(text));
    install(next, std::move(key), hash);
    return next;
}

void LocalAppCenter::install(std::shared_ptr<const CatalogSnapshot> next, FileKey key, size_t textHash) {
    std::vector<std::shared_ptr<const CatalogSnapshot>> expired;  // freed outside the lock
    std::lock_guard lock(stateMutex_);
    auto now = Clock::now();
    for (auto it = retired_.begin(); it != retired_.end();) {
        if (now - it->second >= kRetiredGrace) {
            expired.push_back(std::move(it->first));
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
    if (current_) retired_.emplace_back(std::move(current_), now);
    current_ = std::move(next);
    currentKey_ = std::move(key);
    currentHash_ = textHash;
}

// The slots below are called from other modules: nothing may escape them.

int32_t LocalAppCenter::count() {
    try {
        return snapshot()->count();
    } catch (...) {
        return 0;
    }
}

IApplication* LocalAppCenter::at(int32_t index) {
    try {
        return snapshot()->at(index);
    } catch (...) {
        return nullptr;
    }
}

IApplication* LocalAppCenter::findByPath(const char* utf8Path) {
    if (!utf8Path || !*utf8Path) return nullptr;
    try {
        auto snap = snapshot();
        std::string path(utf8Path);
        if (Application* app = snap->findByPath(path)) return app;
        std::string real = realPath(path);
        if (real.empty() || real == path) return nullptr;
        return snap->findByPath(real);
    } catch (...) {
        return nullptr;
    }
}

void LocalAppCenter::beginBatch() {
    try {
        if (t_batch.depth++ == 0) t_batch.snapshot = snapshot();
    } catch (...) {}
}

void LocalAppCenter::endBatch() {
    if (t_batch.depth > 0 && --t_batch.depth == 0) t_batch.snapshot.reset();
}

void LocalAppCenter::reload() {
    try {
        snapshot(true);
    } catch (...) {}
}

IApplication* LocalAppCenter::findById(const char* appId) {
    if (!appId) return nullptr;
    try {
        return snapshot()->findById(appId);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace lxsuite::catalog
