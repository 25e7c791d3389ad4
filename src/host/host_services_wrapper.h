// Services that pass every call on to other ones; a test derives from it and
// overrides only the call whose fault it injects.
#pragma once
#include "host/host_services.h"

namespace lxappaware::host {

class HostServicesWrapper : public HostServices {
public:
    // `target` must outlive the wrapper.
    explicit HostServicesWrapper(HostServices& target) : target_(target) {}

    void writeLog(LogLevel level, const char* source, int line, const char* function,
                  const std::string& text) override {
        target_.writeLog(level, source, line, function, text);
    }
    std::u16string homeDirectory() override { return target_.homeDirectory(); }
    void createDirectories(const std::u16string& path) override { target_.createDirectories(path); }
    std::optional<std::string> securitySeed() override { return target_.securitySeed(); }
    std::string generateUuid() override { return target_.generateUuid(); }
    int32_t decryptFile(const std::string& utf8Path, std::string& plain) override {
        return target_.decryptFile(utf8Path, plain);
    }
    std::u16string makeFingerprint(const std::u16string& text) override { return target_.makeFingerprint(text); }
    std::string makeFingerprintLower(const std::string& text) override { return target_.makeFingerprintLower(text); }
    uc::IUserCenter* userCenter() override { return target_.userCenter(); }
    std::string currentUserName() override { return target_.currentUserName(); }
    std::string currentDeviceId() override { return target_.currentDeviceId(); }
    bool deviceBound() override { return target_.deviceBound(); }
    NC::INotificationCenter* notificationCenter() override { return target_.notificationCenter(); }
    std::string readLoginInfo() override { return target_.readLoginInfo(); }
    lxsuite::ILocalAppCenter* localAppCenter() override { return target_.localAppCenter(); }
    lxsuite::ILocalAppCenterEx* localAppCenterEx() override { return target_.localAppCenterEx(); }
    RefHandle<lxsuite::IInsertSession> openEventSession(const std::string& userName) override {
        return target_.openEventSession(userName);
    }
    void* hostExport(std::string_view suiteName, const char* symbol) override {
        return target_.hostExport(suiteName, symbol);
    }
    void* baseExport(const char* symbol, bool loadIfMissing) override {
        return target_.baseExport(symbol, loadIfMissing);
    }

    HostServices& target() { return target_; }

private:
    HostServices& target_;
};

}  // namespace lxappaware::host
