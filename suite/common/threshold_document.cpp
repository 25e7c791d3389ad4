#include "threshold_document.h"

#include <sstream>

#include <pugixml.hpp>

#include "crypto.h"

namespace lxsuite {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view loadedText(std::string_view xml) {
    xml = xml.substr(0, xml.find('\0'));
    if (xml.starts_with(kUtf8Bom)) xml.remove_prefix(kUtf8Bom.size());
    return xml;
}

// Comma-separated; empty pieces are dropped, blanks are kept, as the plug-in reads them.
std::vector<std::string> splitIds(std::string_view list) {
    std::vector<std::string> ids;
    size_t begin = 0;
    while (begin <= list.size()) {
        const size_t comma = list.find(',', begin);
        const size_t end = comma == std::string_view::npos ? list.size() : comma;
        if (end > begin) ids.emplace_back(list.substr(begin, end - begin));
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
    return ids;
}

// Parses as the plug-in does; the root when it loads, else null with `problem`.
pugi::xml_node parse(pugi::xml_document& document, std::string_view xml, std::string& problem) {
    const std::string_view text = loadedText(xml);
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        problem =
            std::string("not well-formed XML: ") + result.description() + " at byte " + std::to_string(result.offset);
        return {};
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "ApplicationAware") {
        problem = root ? "the root element is <" + std::string(root.name()) + ">, not <ApplicationAware>"
                       : std::string("no root element");
        return {};
    }
    if (!root.child("SystemPerf")) {
        problem = "no <SystemPerf> element (the machine's limits)";
        return {};
    }
    return root;
}

}  // namespace

ThresholdDocumentCheck checkThresholdDocument(std::string_view xml) {
    ThresholdDocumentCheck check;
    pugi::xml_document document;
    const pugi::xml_node root = parse(document, xml, check.problem);
    if (!root) return check;
    check.loads = true;
    for (const pugi::xml_node element : root.children("Threshold"))
        for (std::string& id : splitIds(element.attribute("AppID").value())) check.watchedIds.insert(std::move(id));
    const pugi::xml_node sampling = root.child("Sampling");
    check.frequencySeconds = sampling.child("Frequency").text().as_int();
    // The plug-in's corrections: a cycle of 60 s, a window of 1 s, and the
    // cycle longer than its window.
    long long window = sampling.child("Time").text().as_int();
    if (window <= 0) window = 1;
    check.cycleSeconds = check.frequencySeconds > 0 ? check.frequencySeconds : 60;
    if (check.cycleSeconds <= window) check.cycleSeconds = window + 1;
    return check;
}

ThresholdDocumentCheck checkSealedThresholdFile(const std::string& path) {
    ThresholdDocumentCheck check;
    const std::optional<std::string> seed = readSuiteSeed();
    if (!seed) {
        check.problem = "no seed to open it with";
        return check;
    }
    std::string plain;
    if (!decryptFile(path, *seed, plain, check.problem)) return check;
    return checkThresholdDocument(plain);
}

bool watchCatalogApplications(std::string_view xml, const std::vector<std::string>& catalogIds, std::string& out,
                              WatchChange& change, std::string& error) {
    pugi::xml_document document;
    pugi::xml_node root = parse(document, xml, error);
    if (!root) return false;

    pugi::xml_node general = root.child("Threshold");
    std::set<std::string> before;
    std::set<std::string> elsewhere;  // named with limits of their own
    for (const pugi::xml_node element : root.children("Threshold"))
        for (std::string& id : splitIds(element.attribute("AppID").value()))
            (element == general ? before : elsewhere).insert(std::move(id));
    if (!general) {
        // The limits init writes by default.
        general = root.insert_child_before("Threshold", root.child("SystemPerf"));
        general.append_attribute("AppID");
        for (auto [name, value] : {std::pair{"CPU", "80"}, {"Memory", "50"}, {"IO", "500"}}) {
            pugi::xml_node limit = general.append_child(name);
            limit.append_attribute("Level") = "2";
            limit.text() = value;
        }
    }

    std::string list;
    std::set<std::string> after;
    for (const std::string& id : catalogIds) {
        // A comma would split it; another element's limits win anyway.
        if (id.empty() || id.find(',') != std::string::npos || elsewhere.count(id) || !after.insert(id).second)
            continue;
        if (!list.empty()) list += ',';
        list += id;
    }
    pugi::xml_attribute ids = general.attribute("AppID");
    if (!ids) ids = general.append_attribute("AppID");
    ids = list.c_str();

    change = {};
    for (const std::string& id : after) change.added += before.count(id) ? 0u : 1u;
    for (const std::string& id : before) change.removed += after.count(id) ? 0u : 1u;
    change.watched = after.size() + elsewhere.size();

    std::ostringstream text;
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    out = text.str();
    if (!out.empty() && out.back() != '\n') out += '\n';
    return true;
}

}  // namespace lxsuite
