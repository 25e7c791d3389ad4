// The lock of one database file, shared by every thread of every process.
// The part of the name after "Global\" names a lock file (platform/file_lock.h).
// When the lock file cannot be opened, one error line is logged and the
// object serialises only the threads of its own process.
#pragma once
#include <memory>
#include <string>
#include "platform/file_lock.h"

namespace lxappaware::LX {

class IPCriticalSection {
public:
    explicit IPCriticalSection(const std::u16string& name);
    ~IPCriticalSection();
    IPCriticalSection(const IPCriticalSection&) = delete;
    IPCriticalSection& operator=(const IPCriticalSection&) = delete;

    // Waits without a time limit; recursive for the holding thread.
    void lock();
    void unlock();

    const std::u16string& name() const { return name_; }
    bool crossProcess() const { return fileLock_->crossProcess(); }

private:
    std::unique_ptr<platform::FileLock> fileLock_;
    std::u16string name_;
};

}  // namespace lxappaware::LX
