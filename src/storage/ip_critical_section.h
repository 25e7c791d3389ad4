// The lock of one database file, shared by every thread of every process of
// its user: the named lock (platform/named_lock.h) of its lock name, with the
// "Locks" folder of the suite home as the user's private folder. When the
// lock cannot reach other processes, one error line is logged (through the services) and the object
// serialises only the threads of its own process.
#pragma once
#include <memory>
#include <string>
#include "host/host_services.h"
#include "platform/named_lock.h"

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
    bool crossProcess() const { return lock_->crossProcess(); }

private:
    std::unique_ptr<platform::NamedLock> lock_;
    std::u16string name_;
};

}  // namespace lxappaware::LX
