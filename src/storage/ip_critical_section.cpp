#include "storage/ip_critical_section.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lxappaware::LX {

namespace {

// Every process that opens a history runs as its user (the file is 0600), so
// a folder of that user's suite home is where they all meet, and where no
// other user can plant, hold or swap the lock. Empty when there is no home.
std::string privateLockFolder(host::HostServices& services) {
    const std::u16string home = services.homeDirectory();
    return home.empty() ? std::string() : platform::joinPath(platform::utf16ToUtf8(home), "Locks");
}

}  // namespace

IPCriticalSection::IPCriticalSection(const std::u16string& name, host::HostServices& services)
    : lock_(std::make_unique<platform::NamedLock>(platform::utf16ToUtf8(name), privateLockFolder(services))),
      name_(name) {
    if (lock_->crossProcess()) return;
    services.writeLog(host::LogLevel::Error, "include/lxbase/utils/safe_lock_ipc", __LINE__,
                      "IPCriticalSection::IPCriticalSection",
                      host::formatLogText("CreateMutex name[", platform::utf16ToUtf8(name_), "] mutex[", 0, "], error[",
                                          lock_->error(), "]"));
}

IPCriticalSection::~IPCriticalSection() = default;

void IPCriticalSection::lock() { lock_->lock(); }

void IPCriticalSection::unlock() { lock_->unlock(); }

}  // namespace lxappaware::LX
