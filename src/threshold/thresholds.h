// The process-wide configuration record, read once from the suite's
// encrypted "appaware.xml" and never changed afterwards.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include "host/host_services.h"
#include "threshold/system_perf.h"
#include "threshold/threshold.h"

namespace lxappaware {

class Thresholds {
public:
    // Built and loaded with the standard services on the first call
    // (concurrent first callers wait); the same record afterwards.
    static const Thresholds& instance();
    // A record made from plain XML text, as load() would make it from the
    // decrypted file; `loaded` holds the result. For tests and tools.
    static Thresholds fromText(std::string_view xml, host::HostServices& services = host::HostServices::standard());
    // A new record loaded now (load()), as instance() makes the process's one.
    static Thresholds read(host::HostServices& services);

    // Empty, with the default sampling of 60 s per cycle and a 1 s window.
    Thresholds();

    // Reads the file through `services`. True when it was decrypted, parsed
    // and holds "SystemPerf".
    bool load(host::HostServices& services = host::HostServices::standard());

    // The limits of `appId` ("" looks up "system"), or null.
    std::shared_ptr<Threshold> find(const std::string& appId) const;

    // The longest period a timer takes: its count has 32 bits, and the
    // all-ones count means "wait forever" to a Windows wait.
    static constexpr uint32_t kLongestPeriodMs = UINT32_MAX - 1;
    // The monitor timer's period, (frequency - time) seconds in milliseconds;
    // kLongestPeriodMs when that does not fit, never a wrapped shorter one.
    uint32_t monitorPeriodMs() const;

    bool loaded = false;
    std::map<std::string, std::shared_ptr<Threshold>> appThresholds;
    std::shared_ptr<SystemPerf> systemPerf;  // null without "SystemPerf"
    int64_t frequency = 0;                   // seconds per cycle, > time
    int64_t time = 0;                        // seconds of the window, >= 1

private:
    bool loadFromText(std::string_view text, host::HostServices& services);
    void normalise();
};

}  // namespace lxappaware
