#include "storage/sqlite/open_database_files.h"

#include <map>
#include <mutex>

namespace lxappaware::sqlite_helper {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<platform::FileIdentity, int> counts;
};

// Never destroyed: connections owned by detached timer threads may close
// while the process runs its exit handlers.
Registry& registry() {
    static Registry& shared = *new Registry;
    return shared;
}

}  // namespace

void OpenDatabaseFiles::add(const platform::FileIdentity& file) noexcept {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    try {
        ++r.counts[file];
    } catch (...) {
        // Out of memory: the file goes unrecorded rather than the open failing.
    }
}

void OpenDatabaseFiles::remove(const platform::FileIdentity& file) noexcept {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    const auto it = r.counts.find(file);
    if (it != r.counts.end() && --it->second <= 0) r.counts.erase(it);
}

bool OpenDatabaseFiles::contains(const platform::FileIdentity& file) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.counts.count(file) != 0;
}

}  // namespace lxappaware::sqlite_helper
