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
};

}  // namespace

ProcessSource& ProcessSource::standard() {
    // Never destroyed: samplers on timer threads may read until the end.
    static ProcessSource* source = new PlatformProcessSource();
    return *source;
}

}  // namespace lxappaware
