/*
 * Runs attributeProcess on hand-made measurements against an in-memory catalogue and checks which
 * application each process is charged to. The path of a ProcInfo finds a catalogue object, its
 * identifier finds the limits, and a match adds processor, memory and I/O figures to an entry in
 * the shared apps list. The fixture's attribute helper also sums the I/O of each result, since
 * that counts towards the machine even when no application is found. Reference counts on the fake
 * objects show who still holds them.
 */
#include <gtest/gtest.h>

#include <map>

#include "fake_catalogue.h"
#include "monitor/attribute_process.h"

namespace lxappaware {
namespace {

// One Threshold names two identifiers, so "editor" and "system" both have limits; the second is
// what an empty catalogue identifier falls back to.
constexpr const char* kConfig = R"(<ApplicationAware>
  <Threshold AppID="editor,system"><CPU>50</CPU></Threshold>
  <SystemPerf><CPU>90</CPU></SystemPerf>
</ApplicationAware>)";

ProcInfo measured(uint32_t pid, const std::string& path, uint64_t cpu, uint64_t memory, uint64_t io) {
    ProcInfo p;
    p.pid = pid;
    p.path = path;
    p.cpuDelta = cpu;
    p.workingSet = memory;
    p.ioDelta = io;
    p.measured = true;
    return p;
}

class Attribution : public ::testing::Test {
protected:
    // I/O is summed for every result, but an identifier is recorded only when one was found, so a
    // test can tell a process that was skipped from one that was charged.
    void attribute(const ProcInfo& p, lxsuite::ILocalAppCenter* catalogue) {
        const lxappaware::Attribution found =
            attributeProcess(p, catalogue, thresholds, 777, apps, host::HostServices::standard());
        ioSum += found.io;
        if (found.appId) seen.push_back(*found.appId);
    }

    Thresholds thresholds = Thresholds::fromText(kConfig);
    lxtest::FakeCatalogue catalogue;
    // Declared after catalogue and therefore destroyed before it: the entries hold references to
    // catalogue objects and release them on destruction.
    AppInfoList apps;
    uint64_t ioSum = 0;
    std::vector<std::string> seen;
};

TEST_F(Attribution, TwoProcessesOfOneApplicationAddUp) {
    auto& editor = catalogue.add("/opt/editor/bin/editor", "editor");
    catalogue.add("/opt/editor/bin/helper", "editor");
    attribute(measured(10, "/opt/editor/bin/editor", 5, 100, 1000), &catalogue);
    attribute(measured(11, "/opt/editor/bin/helper", 7, 200, 2000), &catalogue);
    attribute(measured(12, "/opt/editor/bin/editor", 1, 1, 1), &catalogue);

    // Three processes over two paths give one entry, because both paths carry the same identifier:
    // cpu 5 + 7 + 1 = 13, memory 100 + 200 + 1 = 301, io 1000 + 2000 + 1 = 3001.
    ASSERT_EQ(apps.size(), 1u);
    const AppInfo& app = apps[0];
    EXPECT_EQ(app.appId, "editor");
    EXPECT_EQ(app.sampleTime, 777);
    EXPECT_EQ(app.cpu, 13u);
    EXPECT_EQ(app.memory, 301u);
    EXPECT_EQ(app.io, 3001u);
    EXPECT_EQ(app.path, "/opt/editor/bin/editor");
    // The helper has its own catalogue object with the same identifier; the entry keeps the one
    // found for the editor's path.
    EXPECT_EQ(app.record.get(), &editor);
    EXPECT_EQ(seen, (std::vector<std::string>{"editor", "editor", "editor"}));
    EXPECT_EQ(ioSum, 3001u);
    EXPECT_EQ(editor.refs, 1);  // only the AppInfo's reference is left
    apps.clear();
    EXPECT_EQ(editor.refs, 0);
}

TEST_F(Attribution, UnconfiguredUnknownAndUnmeasuredCountOnlyTheirIo) {
    catalogue.add("/usr/bin/game", "game");  // catalogued, no limits
    attribute(measured(20, "/usr/bin/game", 5, 5, 100), &catalogue);
    attribute(measured(21, "/usr/bin/unknown", 5, 5, 10), &catalogue);
    attribute(measured(22, "/usr/bin/unknown", 5, 5, 1), nullptr);
    ProcInfo unmeasured = measured(23, "/opt/editor/bin/editor", 5, 5, 1000);
    unmeasured.measured = false;
    // The path is catalogued and has limits, so the cleared measured flag is the only thing that
    // keeps this process out.
    catalogue.add("/opt/editor/bin/editor", "editor");
    attribute(unmeasured, &catalogue);

    EXPECT_TRUE(apps.empty());
    EXPECT_TRUE(seen.empty());
    // 100 + 10 + 1: uncatalogued and unlimited processes and the one without a catalogue still
    // count, while the unmeasured 1000 does not.
    EXPECT_EQ(ioSum, 111u);
}

// The catalogue as the cycle sees it: asked once per image path, known or
// not, with the same attribution as asking for every process; its objects
// keep no reference beyond the cycle's.
TEST_F(Attribution, OneCycleAsksTheCatalogueOncePerPath) {
    // Counts the questions per path before passing them on, so misses are counted as well as hits.
    class CountingCatalogue : public lxtest::FakeCatalogue {
    public:
        lxsuite::IApplication* findByPath(const char* path) override {
            ++asked[path];
            return FakeCatalogue::findByPath(path);
        }
        std::map<std::string, int> asked;
    } counting;
    auto& editor = counting.add("/opt/editor/bin/editor", "editor");
    counting.add("/usr/bin/game", "game");
    {
        // The block bounds the life of the lookups: when it closes, their references go and the
        // editor's count falls from 2 to 1.
        CatalogueLookups lookups(&counting, host::HostServices::standard());
        const ProcInfo processes[] = {
            measured(1, "/opt/editor/bin/editor", 1, 10, 100), measured(2, "/usr/bin/unknown", 1, 1, 1),
            measured(3, "/opt/editor/bin/editor", 2, 20, 200), measured(4, "/usr/bin/unknown", 1, 1, 1),
            measured(5, "/usr/bin/game", 1, 1, 1),             measured(6, "/usr/bin/game", 1, 1, 1),
        };
        for (const ProcInfo& p : processes) {
            const lxappaware::Attribution found =
                attributeProcess(p, lookups, thresholds, 777, apps, host::HostServices::standard());
            if (found.appId) seen.push_back(*found.appId);
        }
        EXPECT_EQ(editor.refs, 2);  // the AppInfo's and the cycle's
    }
    // Six processes share three paths; the unknown one is also asked for once, so a miss has to be
    // remembered like a hit.
    EXPECT_EQ(counting.asked,
              (std::map<std::string, int>{{"/opt/editor/bin/editor", 1}, {"/usr/bin/unknown", 1}, {"/usr/bin/game", 1}}));
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].cpu, 3u);
    EXPECT_EQ(apps[0].memory, 30u);
    EXPECT_EQ(seen, (std::vector<std::string>{"editor", "editor"}));
    EXPECT_EQ(editor.refs, 1);
    // The counting catalogue is a local that dies with the test body, whereas apps belongs to the
    // fixture and would otherwise release its references to destroyed objects.
    apps.clear();  // before the catalogue goes
}

TEST_F(Attribution, EmptyIdentifierIsLookedUpAsSystem) {
    catalogue.add("/usr/bin/blank", "");
    attribute(measured(30, "/usr/bin/blank", 1, 1, 1), &catalogue);
    // The limits of "system" let the process in, but the entry keeps the empty identifier.
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].appId, "");

    // A SystemPerf element alone does not give "system" limits for this lookup, so the process
    // counts only with its I/O.
    const Thresholds withoutSystem =
        Thresholds::fromText("<ApplicationAware><Threshold AppID=\"editor\"/><SystemPerf/></ApplicationAware>");
    AppInfoList none;
    const lxappaware::Attribution found = attributeProcess(measured(31, "/usr/bin/blank", 1, 1, 1), &catalogue,
                                                           withoutSystem, 0, none, host::HostServices::standard());
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(found.appId);
    EXPECT_EQ(found.io, 1u);
}

}  // namespace
}  // namespace lxappaware
