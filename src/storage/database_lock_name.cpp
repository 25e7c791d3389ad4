#include "storage/database_lock_name.h"

#include "host/fingerprint.h"
#include "host/log.h"
#include "platform/text.h"

namespace lxappaware {

std::u16string makeDatabaseLockName(const std::u16string& path) {
    const std::u16string lower = platform::asciiLowerCase(path);
    host::writeLog(host::LogLevel::Info, "storage/storage", __LINE__, "makeDatabaseLockName",
                   host::formatLogText("makeDatabaseLockName pathFile[", platform::utf16ToUtf8(lower), "]"));
    return u"Global\\VOK-LOCK-" + host::makeFingerprint(lower);
}

}  // namespace lxappaware
