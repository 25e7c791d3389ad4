#include "storage/ip_critical_section.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lxappaware::LX {

namespace {

std::string lockFileName(const std::u16string& name) {
    static constexpr std::u16string_view kGlobal = u"Global\\";
    std::u16string_view file(name);
    if (file.substr(0, kGlobal.size()) == kGlobal) file.remove_prefix(kGlobal.size());
    return platform::utf16ToUtf8(file);
}

// Every process that opens a history runs as its user (the file is 0600), so
// a folder of that user's suite home is where they all meet, and where no
// other user can plant, hold or swap the lock. Empty when there is no home.
std::string privateLockFolder(host::HostServices& services) {
    const std::u16string home = services.homeDirectory();
    return home.empty() ? std::string() : platform::utf16ToUtf8(platform::joinPath(home, u"Locks"));
}

}  // namespace

IPCriticalSection::IPCriticalSection(const std::u16string& name, host::HostServices& services)
    : fileLock_(std::make_unique<platform::FileLock>(privateLockFolder(services), lockFileName(name))), name_(name) {
    if (fileLock_->crossProcess()) return;
    services.writeLog(host::LogLevel::Error, "include/lxbase/utils/safe_lock_ipc", __LINE__,
                      "IPCriticalSection::IPCriticalSection",
                      host::formatLogText("CreateMutex name[", platform::utf16ToUtf8(name_), "] mutex[", 0,
                                          "], error[", fileLock_->error(), "]"));
}

IPCriticalSection::~IPCriticalSection() = default;

void IPCriticalSection::lock() { fileLock_->lock(); }

void IPCriticalSection::unlock() { fileLock_->unlock(); }

}  // namespace lxappaware::LX
