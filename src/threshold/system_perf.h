// Limits of the machine as a whole and the tiers of its input/output score.
#pragma once
#include <vector>
#include "threshold/score_tier.h"
#include "threshold/threshold.h"

namespace lxappaware {

struct SystemPerf : Threshold {
    std::vector<ScoreTier> tiers;  // document order
};

}  // namespace lxappaware
