// One tier of the input/output part of the system score.
#pragma once
#include <cstdint>

namespace lxappaware {

struct ScoreTier {
    int32_t io = 0;     // MiB in the window
    int32_t score = 0;  // the input/output score when the tier applies
};

}  // namespace lxappaware
