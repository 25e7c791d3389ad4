#include "http_headers.h"

#include <string_view>

namespace lxsuite::base {

namespace {
bool breaksHeaderBlock(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }
}  // namespace

const char* HttpHeaders::name(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) {
        return nullptr;
    }
    return entries_[static_cast<size_t>(index)].first.c_str();
}

void HttpHeaders::add(const char* name, const char* value) {
    std::string_view n = name ? name : "";
    std::string_view v = value ? value : "";
    if (n.empty() || n.find(':') != std::string_view::npos || n.find(' ') != std::string_view::npos ||
        breaksHeaderBlock(n) || breaksHeaderBlock(v)) {
        return;
    }
    entries_.emplace_back(n, v);
}

}  // namespace lxsuite::base
