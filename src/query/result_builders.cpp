#include "query/result_builders.h"

#include <limits>
#include <memory>
#include "query/lx_array.h"

namespace lxappaware {

SystemScoreArray* makeScoreArray(const std::vector<SystemScoreModel>& rows) {
    auto array = std::make_unique<LX::LXSystemScoreArray>();
    for (const auto& row : rows) array->append(std::make_unique<LX::LXSystemScore>(row));
    return array.release();
}

SystemExceptionArray* makeSystemExceptionArray(const std::vector<int32_t>& counts) {
    auto array = std::make_unique<LX::LXSystemExceptionArray>();
    for (size_t i = 0; i < counts.size() && i < 3; ++i) {
        array->append(std::make_unique<LX::LXSystemException>(static_cast<int32_t>(i + 1), counts[i]));
    }
    return array.release();
}

int32_t sumOfCounts(const std::map<std::string, int32_t>& counts) {
    int64_t total = 0;
    for (const auto& [subject, count] : counts) total += count;
    return static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

}  // namespace lxappaware
