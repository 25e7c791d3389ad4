#include "host/standard_host_services.h"

#include "host/base_library.h"
#include "host/centres.h"
#include "host/fingerprint.h"
#include "platform/module.h"

namespace lxappaware::host {

HostServices& HostServices::standard() {
    // Never destroyed: timer threads may log until the process ends.
    static HostServices* services = new StandardHostServices();
    return *services;
}

void StandardHostServices::writeLog(LogLevel level, const char* source, int line, const char* function,
                                    const std::string& text) {
    host::writeLog(level, source, line, function, text);
}

std::u16string StandardHostServices::homeDirectory() { return host::homeDirectory(); }

void StandardHostServices::createDirectories(const std::u16string& path) { host::createDirectories(path); }

std::optional<std::string> StandardHostServices::securitySeed() { return host::securitySeed(); }

std::string StandardHostServices::generateUuid() { return host::generateUuid(); }

int32_t StandardHostServices::decryptFile(const std::string& utf8Path, std::string& plain) {
    return host::decryptFile(utf8Path, plain);
}

std::u16string StandardHostServices::makeFingerprint(const std::u16string& text) { return host::makeFingerprint(text); }

std::string StandardHostServices::makeFingerprintLower(const std::string& text) {
    return host::makeFingerprintLower(text);
}

uc::IUserCenter* StandardHostServices::userCenter() { return host::userCenter(); }

std::string StandardHostServices::currentUserName() { return host::currentUserName(); }

std::string StandardHostServices::currentDeviceId() { return host::currentDeviceId(); }

bool StandardHostServices::deviceBound() { return host::deviceBound(); }

NC::INotificationCenter* StandardHostServices::notificationCenter() { return host::notificationCenter(); }

std::string StandardHostServices::readLoginInfo() { return host::readLoginInfo(); }

lxsuite::ILocalAppCenter* StandardHostServices::localAppCenter() { return host::localAppCenter(); }

lxsuite::ILocalAppCenterEx* StandardHostServices::localAppCenterEx() { return host::localAppCenterEx(); }

RefHandle<lxsuite::IInsertSession> StandardHostServices::openEventSession(const std::string& userName) {
    return host::openEventSession(userName);
}

void* StandardHostServices::hostExport(std::string_view suiteName, const char* symbol) {
    return host::hostExport(suiteName, symbol);
}

void* StandardHostServices::baseExport(const char* symbol, bool loadIfMissing) {
    if (loadIfMissing) return platform::findExport(host::loadBaseLibrary(), symbol);
    return host::baseExport(symbol);
}

}  // namespace lxappaware::host
