// The suite's check of a threshold document against the plug-in's own
// loading, and the rewrite of its watched applications.
#include <gtest/gtest.h>

#include "common/threshold_document.h"
#include "threshold/thresholds.h"

namespace {

// A document without <SystemPerf> does not load, so the tests add this to each one that is meant
// to.
const std::string kSystem =
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"3\">90</Memory><IO Level=\"3\">1000</IO></SystemPerf>";

// Whatever the plug-in loads, the check passes, and nothing else.
TEST(ThresholdDocument, AgreesWithThePlugInsLoading) {
    struct Case {
        std::string xml;
        std::string problem;  // part of the reason; "" when it loads
    };
    // The case with '\0' starts from a std::string so that the NUL is appended as one character;
    // the text after it must not disturb loading. An empty <SystemPerf/> is enough to load, while
    // a root in lower case is not accepted.
    const Case cases[] = {
        {"<ApplicationAware>" + kSystem + "</ApplicationAware>", ""},
        {"\xEF\xBB\xBF<ApplicationAware>" + kSystem + "</ApplicationAware>", ""},
        {"<?xml version=\"1.0\"?>\n<ApplicationAware>" + kSystem + "</ApplicationAware>\n", ""},
        {std::string("<ApplicationAware>") + kSystem + "</ApplicationAware>" + '\0' + "trailing junk", ""},
        {"<ApplicationAware><SystemPerf/></ApplicationAware>", ""},
        {"", "No document element found"},
        {"<ApplicationAware>" + kSystem, "not well-formed XML"},
        {"<ApplicationAware><Threshold AppID=\"a\"></ApplicationAware>", "not well-formed XML"},
        {"<Config>" + kSystem + "</Config>", "root element is <Config>"},
        {"<ApplicationAware><Sampling><Frequency>30</Frequency></Sampling></ApplicationAware>", "no <SystemPerf>"},
        {"<applicationaware>" + kSystem + "</applicationaware>", "not <ApplicationAware>"},
        {"plain text", "No document element found"},
    };
    for (const Case& c : cases) {
        const lxsuite::ThresholdDocumentCheck check = lxsuite::checkThresholdDocument(c.xml);
        // Two separate comparisons: first the check against the plug-in, then against the expected
        // result. If both readers made the same mistake, only the second would show it.
        EXPECT_EQ(check.loads, lxappaware::Thresholds::fromText(c.xml).loaded) << c.xml;
        EXPECT_EQ(check.loads, c.problem.empty()) << c.xml << ": " << check.problem;
        // Searching for "" always succeeds, so this line tests nothing more for the cases that
        // load.
        EXPECT_NE(check.problem.find(c.problem), std::string::npos) << c.xml << ": " << check.problem;
        // The reason has to fit on one line.
        EXPECT_EQ(check.problem.find('\n'), std::string::npos) << check.problem;
    }
}

TEST(ThresholdDocument, NamesTheWatchedApplicationsAsThePlugInSplitsThem) {
    // "editor,,shell, spaced" gives editor, shell and " spaced": the empty piece is dropped and
    // the blank stays part of the id. The second editor adds nothing to the set, and the element
    // without AppID adds no id.
    const std::string xml =
        "<ApplicationAware><Threshold AppID=\"editor,,shell, spaced\"/>"
        "<Threshold AppID=\"viewer,editor\"/><Threshold/>" +
        kSystem + "</ApplicationAware>";
    const auto check = lxsuite::checkThresholdDocument(xml);
    ASSERT_TRUE(check.loads) << check.problem;
    EXPECT_EQ(check.watchedIds, (std::set<std::string>{"editor", "shell", " spaced", "viewer"}));
    const auto plugin = lxappaware::Thresholds::fromText(xml);
    // This goes one way only: each id the check reports must be known to the plug-in.
    for (const auto& id : check.watchedIds) EXPECT_NE(plugin.find(id), nullptr) << id;
}

TEST(ThresholdDocument, TheCycleIsThePlugInsFrequency) {
    // No expected numbers are written down; the two readers only have to agree. The inputs cover
    // absent and empty sampling, a frequency of zero, one equal to the time, negative values, the
    // smallest gap of one second, and text that is no number.
    for (const char* sampling : {"", "<Sampling/>", "<Sampling><Frequency>30</Frequency></Sampling>",
                                 "<Sampling><Frequency>0</Frequency><Time>5</Time></Sampling>",
                                 "<Sampling><Frequency>5</Frequency><Time>5</Time></Sampling>",
                                 "<Sampling><Frequency>-3</Frequency><Time>-3</Time></Sampling>",
                                 "<Sampling><Frequency>2</Frequency><Time>1</Time></Sampling>",
                                 "<Sampling><Frequency>x</Frequency><Time>90</Time></Sampling>"}) {
        const std::string xml = "<ApplicationAware>" + std::string(sampling) + kSystem + "</ApplicationAware>";
        EXPECT_EQ(lxsuite::checkThresholdDocument(xml).cycleSeconds, lxappaware::Thresholds::fromText(xml).frequency)
            << sampling;
    }
}

TEST(ThresholdDocument, WatchingTheCatalogueKeepsLimitsAndOtherElements) {
    const std::string xml =
        "<ApplicationAware><Sampling><Frequency>30</Frequency></Sampling>"
        "<Threshold AppID=\"gone,editor\"><CPU Level=\"1\">70</CPU></Threshold>"
        "<Threshold AppID=\"shell\"><CPU Level=\"3\">99</CPU></Threshold>" +
        kSystem + "</ApplicationAware>";
    std::string out;
    std::string error;
    lxsuite::WatchChange change;
    // The catalogue list holds "new" twice, which must count once, and two entries that cannot be
    // watched: "a,b", because the comma separates ids in AppID, and the empty id. It must succeed,
    // since the rest of the test reads `out`.
    ASSERT_TRUE(
        lxsuite::watchCatalogApplications(xml, {"editor", "shell", "new", "new", "a,b", ""}, out, change, error))
        << error;
    EXPECT_EQ(change.watched, 3u);  // editor, new; shell under its own limits
    // Only "new" was not watched before; editor and shell were.
    EXPECT_EQ(change.added, 1u);
    EXPECT_EQ(change.removed, 1u);  // gone

    const auto plugin = lxappaware::Thresholds::fromText(out);
    ASSERT_TRUE(plugin.loaded) << out;
    EXPECT_EQ(plugin.frequency, 30);
    ASSERT_NE(plugin.find("new"), nullptr);
    // "new" gets 70 at level 1, the limits of the first <Threshold>, where editor stays, and not
    // the 99 of shell's element.
    EXPECT_EQ(plugin.find("new")->cpu, 70);
    EXPECT_EQ(plugin.find("new")->cpuLevel, 1);
    // An application with an element of its own keeps its own limits.
    EXPECT_EQ(plugin.find("shell")->cpu, 99);
    EXPECT_EQ(plugin.find("gone"), nullptr);
    EXPECT_EQ(plugin.find("a,b"), nullptr);
    // The system limits come through the rewrite unchanged, like the frequency above.
    EXPECT_EQ(plugin.systemPerf->cpu, 90);
}

TEST(ThresholdDocument, WatchingAddsTheGeneralLimitsWhenThereAreNone) {
    std::string out;
    std::string error;
    lxsuite::WatchChange change;
    // There is no <Threshold> to join here, so the rewrite has to create one with limits of its
    // own.
    ASSERT_TRUE(lxsuite::watchCatalogApplications("<ApplicationAware>" + kSystem + "</ApplicationAware>", {"editor"},
                                                  out, change, error));
    EXPECT_EQ(change.added, 1u);
    const auto plugin = lxappaware::Thresholds::fromText(out);
    ASSERT_NE(plugin.find("editor"), nullptr) << out;
    EXPECT_EQ(plugin.find("editor")->memory, 50);

    // A document without <SystemPerf> is refused, and the error names the missing element.
    EXPECT_FALSE(lxsuite::watchCatalogApplications("<ApplicationAware/>", {"editor"}, out, change, error));
    EXPECT_NE(error.find("SystemPerf"), std::string::npos) << error;
}

}  // namespace
