// The sampling cycle of one bound user: measure processes and machine over
// a window, attribute, detect exceptions, score, store. Driven by a
// ThreadTimer; all work runs on the timer's thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <lxsuite/eventlog.h>
#include "host/host_services.h"
#include "host/ref_handle.h"
#include "monitor/app_info.h"
#include "monitor/exception_detection.h"
#include "monitor/process_sampler.h"
#include "monitor/process_source.h"
#include "monitor/system_sampler.h"
#include "storage/app_aware_db.h"
#include "threshold/thresholds.h"
#include "util/timer_object.h"

namespace lxappaware {

class PerfMonitor : public TimerObject {
public:
    // Waits out the measuring window.
    using Sleeper = std::function<void(int64_t milliseconds)>;

    // The process-wide configuration and the standard services.
    explicit PerfMonitor(const std::string& userName);
    // The user's database, real sleeping and the platform's processes;
    // everything else through `services`. Both must outlive the monitor.
    PerfMonitor(const std::string& userName, const Thresholds& thresholds, host::HostServices& services);
    // `thresholds`, `services` and `processes` must outlive the monitor;
    // `database` must not be null.
    PerfMonitor(const std::string& userName, const Thresholds& thresholds, std::unique_ptr<AppAwareDB> database,
                Sleeper sleeper, host::HostServices& services = host::HostServices::standard(),
                ProcessSource& processes = ProcessSource::standard());
    ~PerfMonitor();
    PerfMonitor(const PerfMonitor&) = delete;
    PerfMonitor& operator=(const PerfMonitor&) = delete;

    void onTimerEvent() override;       // one cycle
    void onTimerEventForce() override;  // nothing

    // One cycle. Never throws: a failing step is logged and the rest runs.
    void takeSamples();

    // Cycles of all monitors of the process so far.
    static uint64_t tickCount();

private:
    struct Window;

    void runCycle();
    void measure(Window& window);
    void attribute(Window& window);
    void endUnseenRuns(const std::vector<std::string>& seen);
    void writeStatistics(const Window& window);
    void detectExceptions(Window& window);
    // The machine's score; left at 0 without system limits.
    void scoreSystem(Window& window);
    void store(const Window& window);

    std::string userName_;
    host::HostServices& services_;
    const Thresholds& thresholds_;
    std::unique_ptr<AppAwareDB> database_;
    Sleeper sleeper_;
    ProcessSampler processSampler_;
    SystemSampler systemSampler_;
    std::map<std::string, int64_t> runStarts_;
    // Declared last, so released first.
    host::RefHandle<lxsuite::IInsertSession> eventSession_;
};

}  // namespace lxappaware
