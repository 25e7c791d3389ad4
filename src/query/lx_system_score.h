// One stored system score.
#pragma once
#include <lxappaware/query.h>
#include "query/ref_object.h"
#include "storage/models.h"

namespace LX {

class LXSystemScore final : public RefObject<LXSystemScore, lxappaware::SystemScore> {
public:
    explicit LXSystemScore(const lxappaware::SystemScoreModel& row) : row_(row) {}

    int64_t getTimestamp() override { return row_.timestamp; }
    int32_t getWarn() override { return row_.warn; }
    int32_t getScore() override { return row_.score; }

private:
    const lxappaware::SystemScoreModel row_;
};

}  // namespace LX
