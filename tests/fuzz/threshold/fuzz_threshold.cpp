// The decrypted threshold document: any text gives a record whose sampling
// period is usable (frequency > time >= 1) and whose limits are all reachable.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "threshold/thresholds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const lxappaware::Thresholds record = lxappaware::Thresholds::fromText(text);
    if (record.time < 1 || record.frequency <= record.time) abort();
    for (const auto& [id, limits] : record.appThresholds) {
        if (id.empty() || !limits || record.find(id) != limits) abort();
    }
    if (record.loaded != (record.systemPerf != nullptr)) abort();
    return 0;
}
