/*
 * Measures a window as the difference between two readings of running time counters: prime()
 * stores the first, collect() takes the second and subtracts. Memory is a single reading taken at
 * collect().
 */
#include "monitor/system_sampler.h"

#include "host/log.h"
#include "platform/system_info.h"

namespace lxappaware {

void SimpleGetSystemTimes(host::HostServices& services, uint64_t* idle, uint64_t* kernel, uint64_t* user) {
    platform::SystemTimes times;
    if (const int error = platform::readSystemTimes(times); error != 0) {
        services.writeLog(host::LogLevel::Error, "utils/utils", __LINE__, "SimpleGetSystemTimes",
                          host::formatLogText("GetSystemTimes failed, error[", static_cast<unsigned>(error), "]"));
        return;
    }
    if (idle) *idle = times.idle;
    if (kernel) *kernel = times.kernel;
    if (user) *user = times.user;
}

void SystemSampler::prime() {
    uint64_t idle = 0, kernel = 0, user = 0;
    SimpleGetSystemTimes(services_, &idle, &kernel, &user);
    idle_ = idle;
    kernel_ = kernel;
    user_ = user;
    primed_ = true;
}

bool SystemSampler::collect(SystemSample& sample, SystemTotals& totals) {
    if (!primed_) return false;
    // Cleared before anything can fail, so one prime() serves at most one collect(), even a failed
    // one.
    primed_ = false;
    uint64_t idle = 0, kernel = 0, user = 0;
    SimpleGetSystemTimes(services_, &idle, &kernel, &user);
    platform::MemoryStatus memory;
    // Read before the first write to sample or totals, so a failure here leaves both untouched.
    if (platform::readMemoryStatus(memory) != 0) return false;

    const uint64_t kernelDelta = kernel - kernel_;
    const uint64_t userDelta = user - user_;
    const uint64_t idleDelta = idle - idle_;
    // Kernel time includes idle time, hence the subtraction: deltas of 700 kernel, 300 user and
    // 600 idle give 400 busy of 1000 total.
    sample.busyCpu = kernelDelta + userDelta - idleDelta;
    sample.usedMemory = memory.totalPhysical - memory.availablePhysical;
    totals.cpuTotal = kernelDelta + userDelta;
    totals.physTotal = memory.totalPhysical;
    return true;
}

}  // namespace lxappaware
