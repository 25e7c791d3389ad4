#include "monitor/process_source.h"

namespace lxappaware {

namespace {

class PlatformProcessSource final : public ProcessSource {
public:
    bool listProcessIds(std::vector<uint32_t>& pids) override { return platform::listProcessIds(pids); }
    int readProcessCounters(uint32_t pid, platform::ProcessCounters& counters) override {
        return platform::readProcessCounters(pid, counters);
    }
    std::u16string processImagePath(uint32_t pid) override { return platform::processImagePath(pid); }
};

}  // namespace

ProcessSource& ProcessSource::standard() {
    // Never destroyed: samplers on timer threads may read until the end.
    static ProcessSource* source = new PlatformProcessSource();
    return *source;
}

}  // namespace lxappaware
