// IHttpHeaders: the header set of one request. Names and values that could
// break the header block (empty name, ':' in a name, CR or LF anywhere) are
// dropped.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <lxsuite/base.h>

namespace lxsuite::base {

class HttpHeaders final : public IHttpHeaders {
public:
    HttpHeaders() = default;
    int32_t count() override { return static_cast<int32_t>(entries_.size()); }
    const char* name(int32_t index) override;
    void add(const char* name, const char* value) override;

    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace lxsuite::base
