#include "storage/database_lock_name.h"

#include "platform/text.h"

namespace lxappaware {

std::u16string makeDatabaseLockName(const std::u16string& path, host::HostServices& services) {
    const std::u16string lower = platform::asciiLowerCase(path);
    services.writeLog(host::LogLevel::Info, "storage/storage", __LINE__, "makeDatabaseLockName",
                      host::formatLogText("makeDatabaseLockName pathFile[", platform::utf16ToUtf8(lower), "]"));
    return u"Global\\VOK-LOCK-" + services.makeFingerprint(lower);
}

}  // namespace lxappaware
