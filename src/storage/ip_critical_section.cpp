#include "storage/ip_critical_section.h"

#include "host/log.h"
#include "platform/text.h"

namespace lxappaware::LX {

namespace {

std::string lockFileName(const std::u16string& name) {
    static constexpr std::u16string_view kGlobal = u"Global\\";
    std::u16string_view file(name);
    if (file.substr(0, kGlobal.size()) == kGlobal) file.remove_prefix(kGlobal.size());
    return platform::utf16ToUtf8(file);
}

}  // namespace

IPCriticalSection::IPCriticalSection(const std::u16string& name)
    : fileLock_(std::make_unique<platform::FileLock>(lockFileName(name))), name_(name) {
    if (fileLock_->crossProcess()) return;
    host::writeLog(host::LogLevel::Error, "include/lxbase/utils/safe_lock_ipc", __LINE__,
                   "IPCriticalSection::IPCriticalSection",
                   host::formatLogText("CreateMutex name[", platform::utf16ToUtf8(name_), "] mutex[", 0,
                                       "], error[", fileLock_->error(), "]"));
}

IPCriticalSection::~IPCriticalSection() = default;

void IPCriticalSection::lock() { fileLock_->lock(); }

void IPCriticalSection::unlock() { fileLock_->unlock(); }

}  // namespace lxappaware::LX
