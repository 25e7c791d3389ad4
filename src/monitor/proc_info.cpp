#include "monitor/proc_info.h"

#include "host/log.h"

namespace lxappaware {

bool ProcInfo::update(uint32_t entryPid, uint64_t marker, ProcessSource& source, host::HostServices& services) {
    const bool second = (pid == entryPid);
    if (pid == 0) pid = entryPid;

    platform::ProcessCounters now;
    std::string image;
    const int error = second ? source.readAgain(pid, held, now) : source.readFirst(pid, held, now, image);
    if (error == ProcessSource::kReplaced) return false;
    if (error != 0) {
        services.writeLog(host::LogLevel::Error, "monitor/procinfo", __LINE__, "ProcInfo::update",
                          host::formatLogText("OpenProcess PID[", pid, "], error[", static_cast<unsigned>(error), "]"));
        return false;
    }
    workingSet = now.workingSet;

    if (!second) {
        path = std::move(image);
        creationTime = now.creationTime;
        cpuTime = now.cpuTime;
        ioTotal = now.ioTotal;
        confirmed = marker;
        return true;
    }
    if (now.creationTime != creationTime) return false;
    if (now.cpuTime < cpuTime) return false;
    measured = true;
    cpuDelta = now.cpuTime - cpuTime;
    ioDelta = now.ioTotal - ioTotal;
    cpuTime = now.cpuTime;
    ioTotal = now.ioTotal;
    confirmed = marker;
    return true;
}

}  // namespace lxappaware
