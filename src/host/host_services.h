// Everything the plug-in asks of its host, behind one interface, so that a
// part takes its services from whoever made it (as LevelDB's Env). The
// standard services resolve each module and export at the moment of the call,
// so a module loaded or unloaded later is seen; a missing one gives the
// neutral result and is not logged. Implementations are called from any
// thread and must outlive every part given them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <lxsuite/catalog.h>
#include <lxsuite/eventlog.h>
#include <lxsuite/notification.h>
#include <lxsuite/usercenter.h>
#include "host/log.h"
#include "host/ref_handle.h"

namespace lxappaware::host {

class HostServices {
public:
    // The suite's own services; made on first use and never destroyed, so
    // timer threads may use them until the process ends.
    static HostServices& standard();

    virtual ~HostServices() = default;

    // The base library's writeLog; `text` is sent as it is (formatLogText).
    virtual void writeLog(LogLevel level, const char* source, int line, const char* function,
                          const std::string& text) = 0;

    // Home directory of kind 1, empty when unavailable.
    virtual std::u16string homeDirectory() = 0;
    virtual void createDirectories(const std::u16string& path) = 0;
    // nullopt when it cannot be had. Never log it.
    virtual std::optional<std::string> securitySeed() = 0;
    // A new UUID text, "" when unavailable.
    virtual std::string generateUuid() = 0;
    // -1 when the export, the decryption or the size query fails, else the
    // read's result (0 on success).
    virtual int32_t decryptFile(const std::string& utf8Path, std::string& plain) = 0;

    // Digest of the UTF-16LE bytes of `text`; "" when any piece is missing.
    virtual std::u16string makeFingerprint(const std::u16string& text) = 0;
    // Digest of the bytes of `text`, as UTF-8, lower-cased; "" when missing.
    virtual std::string makeFingerprintLower(const std::string& text) = 0;

    virtual uc::IUserCenter* userCenter() = 0;
    virtual std::string currentUserName() = 0;
    virtual std::string currentDeviceId() = 0;
    virtual bool deviceBound() = 0;
    virtual NC::INotificationCenter* notificationCenter() = 0;
    // The setting "logined_user_info", "" when missing.
    virtual std::string readLoginInfo() = 0;

    virtual lxsuite::ILocalAppCenter* localAppCenter() = 0;
    virtual lxsuite::ILocalAppCenterEx* localAppCenterEx() = 0;

    // An insert session for `userName` with one reference held, or empty.
    virtual RefHandle<lxsuite::IInsertSession> openEventSession(const std::string& userName) = 0;

    // The export `symbol` of the suite module `suiteName`, or null.
    virtual void* hostExport(std::string_view suiteName, const char* symbol) = 0;
    // The export `symbol` of the base library: of the one already loaded, or,
    // with `loadIfMissing`, of the one loadBaseLibrary finds; null otherwise.
    virtual void* baseExport(const char* symbol, bool loadIfMissing) = 0;
};

}  // namespace lxappaware::host
