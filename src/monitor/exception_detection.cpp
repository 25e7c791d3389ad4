#include "monitor/exception_detection.h"

namespace lxappaware {

namespace {

// A percentage against a zero total is 0 and unknown: no exception comes
// from it (the window's system snapshot failed).
struct WindowValues {
    uint8_t cpuPercent;
    uint8_t memoryPercent;
    int64_t ioMiB;
    bool cpuKnown;
    bool memoryKnown;
};

WindowValues windowValues(uint64_t cpu, uint64_t memory, uint64_t io, const SystemTotals& totals) {
    return WindowValues{percentByte(cpu, totals.cpuTotal), percentByte(memory, totals.physTotal), mebibytes32(io),
                        totals.cpuTotal != 0, totals.physTotal != 0};
}

ExceptionList detect(const WindowValues& values, const Threshold& limit, const std::string& subject, int64_t time,
                     const host::RefHandle<lxsuite::IApplication>& record) {
    ExceptionList found;
    auto add = [&](int32_t type, int32_t level, int32_t value, int32_t threshold) {
        auto e = std::make_shared<Exception>();
        e->subject = subject;
        e->time = time;
        e->type = type;
        e->level = level;
        e->value = value;
        e->threshold = threshold;
        e->record = record;
        found.push_back(std::move(e));
    };
    if (values.cpuKnown && limit.cpu <= values.cpuPercent)
        add(kCpuException, limit.cpuLevel, values.cpuPercent, limit.cpu);
    if (values.memoryKnown && limit.memory <= values.memoryPercent)
        add(kMemoryException, limit.memoryLevel, values.memoryPercent, limit.memory);
    if (static_cast<uint64_t>(limit.io) <= static_cast<uint64_t>(values.ioMiB))
        add(kIoException, limit.ioLevel, static_cast<int32_t>(values.ioMiB), wrap32(static_cast<uint64_t>(limit.io)));
    return found;
}

// load in [0, 1] normally; 0 against a zero total.
double loadOf(uint64_t value, uint64_t total) {
    return total == 0 ? 0.0 : static_cast<double>(value) / static_cast<double>(total);
}

double curve(double load) { return (1.0 - (1.0 - load) * (1.0 - load)) * 100.0; }

}  // namespace

ExceptionList detectAppExceptions(const AppInfo& app, const std::shared_ptr<Threshold>& threshold,
                                  const SystemTotals& totals) {
    if (!threshold) return {};
    return detect(windowValues(app.cpu, app.memory, app.io, totals), *threshold, app.appId, app.sampleTime, app.record);
}

ExceptionList detectSystemExceptions(const SystemSample& sample, const std::shared_ptr<SystemPerf>& systemPerf,
                                     const SystemTotals& totals) {
    if (!systemPerf) return {};
    return detect(windowValues(sample.busyCpu, sample.usedMemory, sample.ioTotal, totals), *systemPerf, kSystemSubject,
                  sample.sampleTime, {});
}

int32_t computeSystemScore(const SystemSample& sample, const SystemPerf& systemPerf, const SystemTotals& totals) {
    const double cpuScore = curve(loadOf(sample.busyCpu, totals.cpuTotal));
    const double memoryScore = curve(loadOf(sample.usedMemory, totals.physTotal));
    const int32_t windowMiB = mebibytes32(sample.ioTotal);
    double ioScore = 0.0;
    for (const auto& tier : systemPerf.tiers) {
        if (windowMiB >= tier.io) {
            ioScore = tier.score;
            break;
        }
    }
    return static_cast<int32_t>((memoryScore * 0.4 + cpuScore * 0.4) + ioScore * 0.2);
}

}  // namespace lxappaware
