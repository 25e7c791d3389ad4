// The threshold configuration as a document (Config/appaware.xml once
// opened): whether it loads as the plug-in loads it, and the applications it
// watches. The plug-in takes a well-formed UTF-8 document, cut at its first
// NUL and without a byte-order mark, whose root is <ApplicationAware> and
// which has <SystemPerf>; anything else leaves it without a configuration.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lxsuite {

struct ThresholdDocumentCheck {
    bool loads = false;
    std::string problem;               // why it does not load; one line
    std::set<std::string> watchedIds;  // the identifiers of every <Threshold AppID="...">
    long long frequencySeconds = 0;    // <Sampling><Frequency> as written (0 when absent)
    long long cycleSeconds = 60;       // one sampling cycle, as the plug-in corrects the figures
};

ThresholdDocumentCheck checkThresholdDocument(std::string_view xml);

// Opens the sealed configuration at `path` with this suite home's seed and
// checks it. A file that cannot be opened does not load either.
ThresholdDocumentCheck checkSealedThresholdFile(const std::string& path);

struct WatchChange {
    size_t watched = 0;  // identifiers watched afterwards
    size_t added = 0;
    size_t removed = 0;
};

// The document with the applications of `catalogIds` watched: the first
// <Threshold> (the general limits) names exactly the catalogued
// applications that no other <Threshold> names; the other elements, with
// their own limits, and everything else stay as they are. Without any
// <Threshold>, one with the default limits is added. false with `error`
// when the document does not load.
bool watchCatalogApplications(std::string_view xml, const std::vector<std::string>& catalogIds, std::string& out,
                              WatchChange& change, std::string& error);

}  // namespace lxsuite
