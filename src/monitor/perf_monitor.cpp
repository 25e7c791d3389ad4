#include "monitor/perf_monitor.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include "host/log.h"
#include "host/log_batch.h"
#include "monitor/attribute_process.h"
#include "monitor/record_exception.h"
#include "monitor/statistics_line.h"
#include "platform/time.h"
#include "util/clock.h"

namespace lxappaware {

namespace {

constexpr const char* kSource = "monitor/perfmon";
constexpr const char* kFunction = "PerfMonitor::takeSamples";
constexpr int32_t kExceptionsStoredNotification = 6;

std::atomic<uint64_t> g_tickCount{0};

void logError(host::HostServices& services, int line, const std::string& text) {
    services.writeLog(host::LogLevel::Error, kSource, line, kFunction, text);
}

void sleepFor(int64_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

struct PerfMonitor::Window {
    int64_t sampleTime = 0;
    SystemSample sample;
    SystemTotals totals;
    ProcInfoList measured;
    AppInfoList apps;
    std::vector<std::string> seen;
    ExceptionList exceptions;
};

PerfMonitor::PerfMonitor(const std::string& userName)
    : PerfMonitor(userName, Thresholds::instance(), host::HostServices::standard()) {}

PerfMonitor::PerfMonitor(const std::string& userName, const Thresholds& thresholds, host::HostServices& services)
    : PerfMonitor(userName, thresholds, AppAwareDB::create(userName, services), sleepFor, services,
                  ProcessSource::standard()) {}

PerfMonitor::PerfMonitor(const std::string& userName, const Thresholds& thresholds,
                         std::unique_ptr<AppAwareDB> database, Sleeper sleeper, host::HostServices& services,
                         ProcessSource& processes)
    : userName_(userName),
      services_(services),
      thresholds_(thresholds),
      database_(std::move(database)),
      sleeper_(std::move(sleeper)),
      processSampler_(processes, services),
      systemSampler_(services),
      eventSession_(services.openEventSession(userName)) {}

PerfMonitor::~PerfMonitor() = default;

void PerfMonitor::onTimerEvent() { takeSamples(); }

void PerfMonitor::onTimerEventForce() {}

uint64_t PerfMonitor::tickCount() { return g_tickCount.load(); }

void PerfMonitor::takeSamples() {
    try {
        runCycle();
    } catch (const std::exception& e) {
        logError(services_, __LINE__, host::formatLogText("perfmon, cycle failed[", e.what(), "]"));
    } catch (...) {
        logError(services_, __LINE__, host::formatLogText("perfmon, cycle failed[unknown]"));
    }
}

void PerfMonitor::runCycle() {
    services_.writeLog(host::LogLevel::Info, kSource, __LINE__, kFunction,
                       host::formatLogText("perfmon, samples start."));
    Window window;
    measure(window);
    // After the sampling window, so that the line above is in the file while
    // it lasts: the cycle's lines go out a batch at a time.
    const host::LogBatch logBatch(services_);
    attribute(window);
    endUnseenRuns(window.seen);
    if (g_tickCount.fetch_add(1) % 2 == 0) writeStatistics(window);
    detectExceptions(window);
    scoreSystem(window);
    store(window);
}

void PerfMonitor::measure(Window& window) {
    processSampler_.prime();
    systemSampler_.prime();
    if (sleeper_) sleeper_(thresholds_.time * 1000);
    window.sampleTime = nowMillis();
    window.sample.sampleTime = window.sampleTime;
    systemSampler_.collect(window.sample, window.totals);
    processSampler_.collect(window.measured);
}

void PerfMonitor::attribute(Window& window) {
    CatalogueLookups lookups(services_.localAppCenter(), services_);
    uint64_t ioSum = 0;
    for (const auto& process : window.measured) {
        const Attribution found =
            attributeProcess(*process, lookups, thresholds_, window.sampleTime, window.apps, services_);
        ioSum += found.io;
        if (found.appId) window.seen.push_back(*found.appId);
    }
    window.sample.ioTotal = ioSum;
}

void PerfMonitor::endUnseenRuns(const std::vector<std::string>& seen) {
    std::erase_if(runStarts_,
                  [&](const auto& run) { return std::find(seen.begin(), seen.end(), run.first) == seen.end(); });
}

void PerfMonitor::writeStatistics(const Window& window) {
    for (const auto& app : window.apps) {
        const std::string line = statisticsLine(*app, window.totals, nowMillis());
        services_.writeLog(host::LogLevel::Info, kSource, __LINE__, kFunction,
                           host::formatLogText("[SoftwareAppWareLogStatistics]", line));
    }
}

void PerfMonitor::detectExceptions(Window& window) {
    for (const auto& app : window.apps) {
        auto found = detectAppExceptions(*app, thresholds_.find(app->appId), window.totals);
        window.exceptions.insert(window.exceptions.end(), found.begin(), found.end());
    }
    auto system = detectSystemExceptions(window.sample, thresholds_.systemPerf, window.totals);
    window.exceptions.insert(window.exceptions.end(), system.begin(), system.end());
}

void PerfMonitor::scoreSystem(Window& window) {
    if (!thresholds_.systemPerf) return;
    window.sample.score =
        static_cast<uint8_t>(computeSystemScore(window.sample, *thresholds_.systemPerf, window.totals));
}

void PerfMonitor::store(const Window& window) {
    CycleWrites writes;
    const int64_t dayStart = platform::dayStartMillis(window.sampleTime);
    for (const auto& app : window.apps) {
        writes.usage.emplace_back(app->appId, dayStart);

        AppDiagnosticModel diagnostic;
        diagnostic.appid = app->appId;
        diagnostic.cpu = wrap32(percentOf(app->cpu, window.totals.cpuTotal));
        diagnostic.io = mebibytes32(app->io);
        diagnostic.memory = wrap32(percentOf(app->memory, window.totals.physTotal));
        diagnostic.timestamp = window.sampleTime;
        diagnostic.exception_type = 0;
        writes.diagnostics.push_back(std::move(diagnostic));

        const auto start = runStarts_.try_emplace(app->appId, nowMillis()).first->second;
        ProcRunModel run;
        run.appid = app->appId;
        run.create_time = start;
        run.end_time = nowMillis();
        writes.runs.push_back(std::move(run));
    }
    writes.score.timestamp = window.sampleTime;
    writes.score.score = window.sample.score;
    writes.score.warn = window.exceptions.empty() ? 0 : 1;
    writes.exceptions.reserve(window.exceptions.size());
    for (const auto& e : window.exceptions) writes.exceptions.push_back(recordException(*e, eventSession_.get()));

    // It throws nothing: what did not land is logged here, the rest is stored.
    const std::vector<FailedWrite> failed = database_->storeCycle(writes);
    bool exceptionsStored = !writes.exceptions.empty();
    for (const FailedWrite& f : failed) {
        logError(services_, __LINE__,
                 host::formatLogText("perfmon, store failed[", f.writer, "], error[", f.error, "]"));
        if (f.writer == "insertExceptionRecords") exceptionsStored = false;
    }
    if (!exceptionsStored) return;
    if (NC::INotificationCenter* centre = services_.notificationCenter()) {
        const int64_t sampleTime = window.sampleTime;
        centre->post(kExceptionsStoredNotification, &sampleTime, sizeof sampleTime);
    }
}

}  // namespace lxappaware
