// Gathers a ReportData through one query session (the plug-in's exported
// interface), the catalogue module and the threshold configuration.
#pragma once
#include <set>
#include <string>
#include <utility>

#include <lxappaware/query.h>
#include <lxsuite/catalog.h>

#include "report_data.h"

namespace lxsuite::tool {

struct ReportSources {
    lxappaware::PerformanceEx* session = nullptr;
    lxsuite::ILocalAppCenter* catalogue = nullptr;  // may be null: nothing is "installed"
    std::set<std::string> watched;                  // application ids with limits
    int64_t periodSeconds = 60;
    int64_t windowSeconds = 1;
    bool configLoaded = false;
};

class ReportCollector {
public:
    explicit ReportCollector(ReportSources sources) : sources_(std::move(sources)) {}
    // [start, end): end is a real time (now for an open range).
    ReportData collect(const std::string& user, int64_t start, int64_t end);

private:
    void collectScores(ReportData& data);
    void collectUsage(ReportData& data);
    void collectExceptions(ReportData& data);
    void collectApps(ReportData& data);
    void collectUnused(ReportData& data);

    ReportSources sources_;
};

}  // namespace lxsuite::tool
