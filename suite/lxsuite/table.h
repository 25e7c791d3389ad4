// A text table for the terminal: the columns as wide as their widest cell,
// two blanks between them, the last one not padded.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace lxsuite::tool {

class Table {
public:
    explicit Table(std::vector<std::string> header) { rows_.push_back(std::move(header)); }
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void print(std::ostream& out) const;
    bool empty() const { return rows_.size() == 1; }

private:
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace lxsuite::tool
