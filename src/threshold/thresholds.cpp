#include "threshold/thresholds.h"

#include <mutex>
#include <pugixml.hpp>
#include "host/log.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace lxappaware {

namespace {

constexpr const char* kSource = "threshold/threshold";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void readLimits(const pugi::xml_node& node, Threshold& limits) {
    const auto cpu = node.child("CPU");
    const auto memory = node.child("Memory");
    const auto io = node.child("IO");
    // Percentages keep only their low eight bits, as the file format has it.
    limits.cpu = static_cast<uint8_t>(cpu.text().as_int());
    limits.memory = static_cast<uint8_t>(memory.text().as_int());
    limits.io = static_cast<int64_t>(io.text().as_int());
    limits.cpuLevel = cpu.attribute("Level").as_int();
    limits.memoryLevel = memory.attribute("Level").as_int();
    limits.ioLevel = io.attribute("Level").as_int();
}

// Comma-separated identifiers; empty pieces are dropped, blanks are kept.
template <class Fn>
void forEachAppId(std::string_view list, Fn&& fn) {
    size_t begin = 0;
    while (begin <= list.size()) {
        const size_t comma = list.find(',', begin);
        const size_t end = comma == std::string_view::npos ? list.size() : comma;
        if (end > begin) fn(std::string(list.substr(begin, end - begin)));
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
}

}  // namespace

const Thresholds& Thresholds::instance() {
    static std::once_flag once;
    // Never destroyed: the timer threads may read it until the process ends.
    static Thresholds* record = nullptr;
    std::call_once(once, [] {
        auto* made = new Thresholds();
        made->loaded = made->load(host::HostServices::standard());
        record = made;
    });
    return *record;
}

Thresholds Thresholds::fromText(std::string_view xml, host::HostServices& services) {
    Thresholds record;
    record.loaded = record.loadFromText(xml, services);
    return record;
}

Thresholds Thresholds::read(host::HostServices& services) {
    Thresholds record;
    record.loaded = record.load(services);
    return record;
}

Thresholds::Thresholds() { normalise(); }

bool Thresholds::load(host::HostServices& services) {
    const std::string configFolder = platform::joinPath(platform::utf16ToUtf8(services.homeDirectory()), "Config");
    if (!configFolder.empty()) services.createDirectories(platform::utf8ToUtf16(configFolder));
    const std::string file = platform::joinPath(configFolder, "appaware.xml");
    if (file.empty()) return false;
    std::string plain;
    if (services.decryptFile(file, plain) != 0) return false;
    return loadFromText(plain, services);
}

bool Thresholds::loadFromText(std::string_view text, host::HostServices& services) {
    text = text.substr(0, text.find('\0'));
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());

    pugi::xml_document document;
    const auto result = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        services.writeLog(host::LogLevel::Error, kSource, __LINE__, "Thresholds::load",
                          host::formatLogText("load threshold data failed[", static_cast<int>(result.status),
                                              "], description[", result.description(), "]"));
        return false;
    }

    const auto root = document.document_element();
    if (std::string_view(root.name()) != "ApplicationAware") return false;

    if (const auto sampling = root.child("Sampling")) {
        frequency = sampling.child("Frequency").text().as_int();
        time = sampling.child("Time").text().as_int();
    }
    normalise();

    for (const auto element : root.children("Threshold")) {
        const std::string_view ids = element.attribute("AppID").value();
        if (ids.empty()) continue;
        auto limits = std::make_shared<Threshold>();
        readLimits(element, *limits);
        // The first element that names an identifier wins.
        forEachAppId(ids, [&](std::string id) { appThresholds.emplace(std::move(id), limits); });
    }

    if (const auto machine = root.child("SystemPerf")) {
        auto perf = std::make_shared<SystemPerf>();
        readLimits(machine, *perf);
        for (const auto score : machine.child("TieredScore").children("Score"))
            perf->tiers.push_back(ScoreTier{score.attribute("IO").as_int(), score.text().as_int()});
        systemPerf = std::move(perf);
    }
    return systemPerf != nullptr;
}

void Thresholds::normalise() {
    if (frequency <= 0) frequency = 60;
    if (time <= 0) time = 1;
    if (frequency <= time) frequency = time + 1;
}

uint32_t Thresholds::monitorPeriodMs() const {
    // Both are whole seconds of 32 bits at most (frequency > time >= 1), so
    // the product cannot overflow 64 bits.
    const uint64_t periodMs = static_cast<uint64_t>(frequency - time) * 1000u;
    return periodMs > kLongestPeriodMs ? kLongestPeriodMs : static_cast<uint32_t>(periodMs);
}

std::shared_ptr<Threshold> Thresholds::find(const std::string& appId) const {
    const auto found = appThresholds.find(appId.empty() ? std::string("system") : appId);
    return found == appThresholds.end() ? nullptr : found->second;
}

}  // namespace lxappaware
