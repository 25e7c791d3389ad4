// The report as one self-contained HTML page: the figures as text and
// tables, the charts drawn by Chart.js from the data embedded as JSON.
#pragma once
#include <string>
#include <utility>

#include "report_data.h"

namespace lxsuite::tool {

class ReportPage {
public:
    // `chartJs`: the library's source, inlined as it is.
    ReportPage(const ReportData& data, std::string chartJs) : data_(data), chartJs_(std::move(chartJs)) {}
    std::string html() const;

private:
    std::string summary() const;
    std::string scoreSection() const;
    std::string usageSection() const;
    std::string exceptionSection() const;
    std::string appSections() const;
    std::string unusedSection() const;
    std::string chartData() const;

    const ReportData& data_;
    std::string chartJs_;
};

// JSON text made safe inside a script element: no "<" survives, so neither
// "</script" nor "<!--" can appear.
std::string scriptSafeJson(const std::string& json);
// A duration of `seconds` as people read it: "42 s", "3 min 20 s", "2 h 5 min".
std::string durationText(int64_t seconds);

}  // namespace lxsuite::tool
