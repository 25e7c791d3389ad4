// The report's numbers as CSV files (RFC 4180, UTF-8), one per kind of
// record, for spreadsheets.
#pragma once
#include <string>
#include <vector>

#include "report_data.h"

namespace lxsuite::tool {

class ReportCsv {
public:
    explicit ReportCsv(const ReportData& data) : data_(data) {}
    // Writes every file into `folder` (created when missing); the paths
    // written, or none with `error` set.
    std::vector<std::string> write(const std::string& folder, std::string& error) const;

    struct File {
        std::string name;
        std::string text;
    };
    std::vector<File> files() const;

private:
    const ReportData& data_;
};

// One field: quoted when it holds a separator, a quote or a line break; a
// text that a spreadsheet would run as a formula (=, +, -, @) gets a leading
// apostrophe.
std::string csvField(const std::string& text);

}  // namespace lxsuite::tool
