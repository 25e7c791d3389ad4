#include "platform/named_lock.h"

#include <windows.h>
#include <sddl.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include "platform/windows/wide_text.h"

namespace lxappaware::platform {

// A named lock is the named mutex of that name ("Global\..." reaches every
// session). Its DACL lets everyone wait on it and release it, and nothing
// more, so that a process of any user opens the mutex another created,
// asking for exactly those rights, but no one can change or take it over
// otherwise. The private folder is not used. A mutex is owned per thread,
// recursive for its owner, and handed to the next waiter when its holder
// dies. error() is the Windows error of the failed creation.

namespace {

constexpr DWORD kMutexRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;
// Everyone: SYNCHRONIZE (0x00100000) and MUTEX_MODIFY_STATE (0x0001).
constexpr const wchar_t* kMutexDacl = L"D:(A;;0x00100001;;;WD)";

class LocalSecurityDescriptor {
public:
    LocalSecurityDescriptor() {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kMutexDacl, SDDL_REVISION_1, &descriptor_, nullptr))
            descriptor_ = nullptr;
    }
    ~LocalSecurityDescriptor() {
        if (descriptor_) LocalFree(descriptor_);
    }
    LocalSecurityDescriptor(const LocalSecurityDescriptor&) = delete;
    LocalSecurityDescriptor& operator=(const LocalSecurityDescriptor&) = delete;
    PSECURITY_DESCRIPTOR get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

HANDLE createMutex(const std::string& name, SystemError& error) {
    const LocalSecurityDescriptor descriptor;
    if (!descriptor.get()) {
        error = static_cast<SystemError>(GetLastError());
        return nullptr;
    }
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor.get();
    attributes.bInheritHandle = FALSE;
    HANDLE mutex = CreateMutexExW(&attributes, toWide(name).c_str(), 0, kMutexRights);
    if (!mutex) error = static_cast<SystemError>(GetLastError());
    return mutex;
}

}  // namespace

// With a mutex, the mutex does all the work. Without one, the threads of
// this process that use the same name meet in one shared entry instead.
struct NamedLock::Entry {
    HANDLE mutex = nullptr;
    SystemError error = 0;
    std::mutex guard;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;

    ~Entry() {
        if (mutex) CloseHandle(mutex);
    }
};

namespace {

std::shared_ptr<NamedLock::Entry> localEntry(const std::string& name, SystemError error) {
    // Never destroyed: databases owned by detached timer threads may still
    // be created or closed while the process runs its exit handlers.
    struct Registry {
        std::mutex mutex;
        std::map<std::string, std::weak_ptr<NamedLock::Entry>> entries;
    };
    static Registry& shared = *new Registry;
    std::lock_guard<std::mutex> guard(shared.mutex);
    std::weak_ptr<NamedLock::Entry>& slot = shared.entries[name];
    if (std::shared_ptr<NamedLock::Entry> entry = slot.lock()) return entry;
    auto entry = std::make_shared<NamedLock::Entry>();
    entry->error = error;
    slot = entry;
    for (auto it = shared.entries.begin(); it != shared.entries.end();) {
        if (it->second.expired())
            it = shared.entries.erase(it);
        else
            ++it;
    }
    return entry;
}

std::shared_ptr<NamedLock::Entry> makeEntry(const std::string& name) {
    SystemError error = 0;
    HANDLE mutex = createMutex(name, error);
    if (!mutex) return localEntry(name, error);
    auto entry = std::make_shared<NamedLock::Entry>();
    entry->mutex = mutex;
    return entry;
}

}  // namespace

NamedLock::NamedLock(const std::string& name, const std::string& /*privateFolder*/) : entry_(makeEntry(name)) {}

NamedLock::~NamedLock() = default;

bool NamedLock::crossProcess() const { return entry_->mutex != nullptr; }

SystemError NamedLock::error() const { return entry_->error; }

void NamedLock::lock() {
    Entry& entry = *entry_;
    if (entry.mutex) {
        // An abandoned mutex (its holder died holding it) is ours now, as a
        // free one would be.
        WaitForSingleObject(entry.mutex, INFINITE);
        return;
    }
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(entry.guard);
    if (entry.owner == self && entry.depth > 0) {
        ++entry.depth;
        return;
    }
    entry.released.wait(guard, [&] { return entry.depth == 0; });
    entry.owner = self;
    entry.depth = 1;
}

void NamedLock::unlock() {
    Entry& entry = *entry_;
    if (entry.mutex) {
        // Fails, changing nothing, for a thread that does not hold it.
        ReleaseMutex(entry.mutex);
        return;
    }
    std::unique_lock<std::mutex> guard(entry.guard);
    if (entry.depth == 0 || entry.owner != std::this_thread::get_id()) return;
    if (--entry.depth > 0) return;
    entry.owner = std::thread::id();
    guard.unlock();
    entry.released.notify_one();
}

}  // namespace lxappaware::platform
