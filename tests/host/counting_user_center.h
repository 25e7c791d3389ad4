// A user centre module built to the reference rule: it keeps one reference on
// each object it hands out and gives the caller none. It counts, so a test
// can see what the caller did: an object whose count reaches 0 is marked
// destroyed (and kept, so that a later use is seen rather than crashing).
#pragma once
#include <atomic>
#include <cstdint>

namespace lxtest {

struct CountedState {
    std::atomic<int32_t> count{1};           // the centre's own reference
    std::atomic<int32_t> lowestInUse{1000};  // lowest count seen inside a text call
    std::atomic<int32_t> textCalls{0};
    std::atomic<bool> destroyed{false};
    std::atomic<bool> usedAfterDestroyed{false};
};

struct CountingCentreProbe {
    CountedState user;
    CountedState device;
    std::atomic<bool> hasUser{true};
    std::atomic<bool> bound{true};
};

// Export of the module: the probe of its (single) user and device object.
using CountingCentreProbeFn = CountingCentreProbe* (*)();

}  // namespace lxtest
