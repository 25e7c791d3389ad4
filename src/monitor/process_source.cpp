#include "monitor/process_source.h"

namespace lxappaware {

namespace {

class PlatformProcessSource final : public ProcessSource {
public:
    platform::SystemError listProcessIds(std::vector<uint32_t>& pids) override {
        return platform::listProcessIds(pids);
    }
    platform::SystemError readProcessCounters(uint32_t pid, platform::ProcessCounters& counters) override {
        return platform::readProcessCounters(pid, counters);
    }
    std::string processImagePath(uint32_t pid) override { return platform::processImagePath(pid); }
    platform::SystemError readFirst(uint32_t pid, platform::HeldProcess& held, platform::ProcessCounters& counters,
                                    std::string& image) override {
        return held.readFirst(pid, counters, image);
    }
};

}  // namespace

platform::SystemError ProcessSource::readFirst(uint32_t pid, platform::HeldProcess& held,
                                               platform::ProcessCounters& counters, std::string& image) {
    held.release();
    const platform::SystemError error = readProcessCounters(pid, counters);
    if (error == 0) image = processImagePath(pid);
    return error;
}

platform::SystemError ProcessSource::readAgain(uint32_t pid, platform::HeldProcess& held,
                                               platform::ProcessCounters& counters) {
    if (!held.held()) return readProcessCounters(pid, counters);
    const platform::SystemError error = held.readAgain(counters);
    held.release();
    if (error == 0) return 0;
    // The one read first has ended: a process found now is a newcomer, even
    // one started within the same clock tick (same creation time).
    platform::ProcessCounters newcomer;
    const platform::SystemError byIdentifier = readProcessCounters(pid, newcomer);
    return byIdentifier != 0 ? byIdentifier : kReplaced;
}

ProcessSource& ProcessSource::standard() {
    // Never destroyed: samplers on timer threads may read until the end.
    static ProcessSource* source = new PlatformProcessSource();
    return *source;
}

}  // namespace lxappaware
