#include "monitor/host_description.h"

#include "platform/system_info.h"
#include "platform/text.h"

namespace lxappaware {

namespace {

std::u16string number(int64_t value) { return platform::utf8ToUtf16(std::to_string(value)); }

std::u16string buildDescription() {
    const std::u16string processor = platform::utf8ToUtf16(platform::processorName());
    const auto processors = static_cast<int32_t>(platform::processorCount());
    std::u16string system;
    int32_t gigabytes = 0;
    if (platform::MemoryStatus memory; platform::readMemoryStatus(memory) == 0) {
        gigabytes = static_cast<int32_t>(memory.totalPhysical / 1000000000ULL);
        system = platform::utf8ToUtf16(platform::operatingSystemName());
    }
    return system + u"_" + processor + u"_" + number(processors) + u"_" + number(gigabytes);
}

}  // namespace

const std::u16string& hostDescription() {
    static const std::u16string description = buildDescription();
    return description;
}

}  // namespace lxappaware
