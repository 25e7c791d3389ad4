#include "monitor/attribute_process.h"

#include <memory>
#include "host/log.h"
#include "platform/text.h"

namespace lxappaware {

namespace {

constexpr const char* kSource = "monitor/perfmon";
constexpr const char* kFunction = "PerfMonitor::takeSamples";

void logInfo(host::HostServices& services, int line, const std::string& text) {
    services.writeLog(host::LogLevel::Info, kSource, line, kFunction, text);
}

AppInfo& appInfoFor(AppInfoList& apps, const std::string& appId, int64_t sampleTime, const ProcInfo& process,
                    lxsuite::IApplication* record) {
    for (const auto& app : apps) {
        if (app->appId == appId) return *app;
    }
    auto app = std::make_unique<AppInfo>();
    app->appId = appId;
    app->sampleTime = sampleTime;
    app->path = process.path;
    app->record = host::RefHandle<lxsuite::IApplication>(record);
    return apps.append(std::move(app));
}

}  // namespace

Attribution attributeProcess(const ProcInfo& process, lxsuite::ILocalAppCenter* catalogue, const Thresholds& thresholds,
                             int64_t sampleTime, AppInfoList& apps, host::HostServices& services) {
    CatalogueLookups lookups(catalogue, services);
    return attributeProcess(process, lookups, thresholds, sampleTime, apps, services);
}

Attribution attributeProcess(const ProcInfo& process, CatalogueLookups& lookups, const Thresholds& thresholds,
                             int64_t sampleTime, AppInfoList& apps, host::HostServices& services) {
    Attribution found;
    if (!process.measured) return found;
    // The catalogue matches the bytes; a log line shows only well-formed text.
    const std::string path = platform::wellFormedUtf8(process.path);
    logInfo(services, __LINE__, host::formatLogText("perfmon, path ", path, " pid: ", process.pid));
    found.io = process.ioDelta;
    if (!lookups.catalogue()) return found;

    const host::RefHandle<lxsuite::IApplication> record(lookups.find(process.path));
    if (!record) return found;
    const char* id = record->appId();
    if (!id) return found;
    const std::string appId(id);
    logInfo(services, __LINE__, host::formatLogText("perfmon, path ", path, " appid: ", appId));
    if (!thresholds.find(appId)) return found;
    logInfo(services, __LINE__, host::formatLogText("perfmon, path2 ", path, " appid: ", appId));

    AppInfo& app = appInfoFor(apps, appId, sampleTime, process, record.get());
    app.cpu += process.cpuDelta;
    app.memory += process.workingSet;
    app.io += process.ioDelta;
    found.appId = appId;
    return found;
}

}  // namespace lxappaware
