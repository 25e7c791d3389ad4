// Config/settings.json as any process of the suite reads and rewrites it: a
// malformed file reads as empty, a rewrite keeps every other string setting.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "common/settings_file.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const lxfuzz::FuzzHome& home = lxfuzz::FuzzHome::get();
    home.write("Config/settings.json", std::string_view(reinterpret_cast<const char*>(data), size));

    const std::map<std::string, std::string> before = lxsuite::allSettings();
    for (const auto& [key, value] : before) {
        if (lxsuite::readSetting(key) != value) abort();
    }
    // A rewrite syncs the file to disk; one input in four is enough for it.
    if (size % 4 != 0) return 0;
    if (!lxsuite::writeSetting("fuzz_key", "value")) abort();
    std::map<std::string, std::string> expected = before;
    expected["fuzz_key"] = "value";
    if (lxsuite::allSettings() != expected) abort();
    if (lxsuite::readSetting("fuzz_key") != std::string("value")) abort();
    return 0;
}
