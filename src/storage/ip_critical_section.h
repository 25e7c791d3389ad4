// The lock of one database file, shared by every thread of every process of
// its user. The part of the name after "Global\" names a lock file
// (platform/file_lock.h) in the "Locks" folder of the suite home (0700), or in
// $LXSUITE_LOCK_DIR. When the lock file cannot be opened or is refused (not
// ours, not a regular file, in a folder others control), one error line is
// logged (through the services) and the object serialises only the threads of its own process.
#pragma once
#include <memory>
#include <string>
#include "host/host_services.h"
#include "platform/file_lock.h"

namespace lxappaware::LX {

class IPCriticalSection {
public:
    // The home folder and the log come from `services`.
    explicit IPCriticalSection(const std::u16string& name,
                               host::HostServices& services = host::HostServices::standard());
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
