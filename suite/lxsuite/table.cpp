#include "table.h"

#include <algorithm>
#include <iomanip>

namespace lxsuite::tool {

void Table::print(std::ostream& out) const {
    std::vector<size_t> widths(rows_.front().size(), 0);
    for (const auto& row : rows_)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    for (const auto& row : rows_) {
        for (size_t c = 0; c < row.size(); ++c) {
            out << (c ? "  " : "");
            if (c + 1 < row.size()) out << std::left << std::setw(static_cast<int>(widths[c]));
            out << row[c];
        }
        out << "\n";
    }
}

}  // namespace lxsuite::tool
