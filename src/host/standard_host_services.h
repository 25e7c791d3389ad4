// The suite's own services: each call goes to today's base-library and
// centre functions (base_library.h, centres.h, fingerprint.h, log.h).
#pragma once
#include "host/host_services.h"

namespace lxappaware::host {

class StandardHostServices final : public HostServices {
public:
    void writeLog(LogLevel level, const char* source, int line, const char* function, const std::string& text) override;
    std::u16string homeDirectory() override;
    void createDirectories(const std::u16string& path) override;
    std::optional<std::string> securitySeed() override;
    std::string generateUuid() override;
    int32_t decryptFile(const std::string& utf8Path, std::string& plain) override;
    std::u16string makeFingerprint(const std::u16string& text) override;
    std::string makeFingerprintLower(const std::string& text) override;
    uc::IUserCenter* userCenter() override;
    std::string currentUserName() override;
    std::string currentDeviceId() override;
    bool deviceBound() override;
    NC::INotificationCenter* notificationCenter() override;
    std::string readLoginInfo() override;
    lxsuite::ILocalAppCenter* localAppCenter() override;
    lxsuite::ILocalAppCenterEx* localAppCenterEx() override;
    RefHandle<lxsuite::IInsertSession> openEventSession(const std::string& userName) override;
    void* hostExport(std::string_view suiteName, const char* symbol) override;
    void* baseExport(const char* symbol, bool loadIfMissing) override;
};

}  // namespace lxappaware::host
