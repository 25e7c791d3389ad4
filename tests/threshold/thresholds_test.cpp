/*
 * Checks how Thresholds reads its XML, turns the sampling values into a timer period, and loads
 * the encrypted file. The text cases form a table: document() wraps a fragment in the root
 * element, fromText() reads it, and a function in each case examines the record. The file cases
 * load the suite modules, write Config/appaware.xml into a SuiteHome and read it through the host
 * services. The process-wide instance lasts as long as its process, so its test runs in a child
 * that reports through its exit code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <filesystem>
#include <thread>
#include <pugixml.hpp>

#include "suite_fixture.h"
#include "host/host_services.h"
#include "threshold/thresholds.h"

using namespace lxappaware;

namespace {

// The three limits and their levels all differ, so a reader that mixes up two fields is noticed.
// The last <Score> has no IO attribute on purpose.
constexpr const char* kSystemPerf =
    "<SystemPerf><CPU Level=\"3\">90</CPU><Memory Level=\"2\">80</Memory><IO Level=\"1\">500</IO>"
    "<TieredScore><Score IO=\"100\">30</Score><Score IO=\"50\">20</Score><Score>5</Score></TieredScore>"
    "</SystemPerf>";

std::string document(const std::string& inner) {
    // The text before `inner` is 57 characters long: 38 for the declaration, a line break, and 18
    // for the root tag. The truncated case cuts at 60 and so ends just after "<Sy".
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ApplicationAware>" + inner + "</ApplicationAware>";
}

struct DocumentCase {
    const char* name;
    // May contain NUL bytes, so such cases give std::string an explicit length: "\0<garbage" is 9
    // characters and "<ApplicationAware>\0" is 19. Reading ends at the first NUL, so junk behind a
    // complete document does no harm, while a NUL inside the document cuts off the rest and it
    // does not load.
    std::string xml;
    bool loaded;
    // May be null; then only the checks common to all cases run.
    std::function<void(const Thresholds&)> check;
    // GoogleTest finds this by its name and prints the case's name; without it a failure would
    // show the raw bytes of the struct.
    friend void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }
};

void expectSampling(const Thresholds& t, int64_t frequency, int64_t time) {
    EXPECT_EQ(t.frequency, frequency);
    EXPECT_EQ(t.time, time);
}

class ThresholdDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(ThresholdDocument, Reads) {
    const auto& c = GetParam();
    const Thresholds record = Thresholds::fromText(c.xml);
    EXPECT_EQ(record.loaded, c.loaded);
    // These two hold for every record, loaded or not: the time is at least 1 and the frequency is
    // above it. Their difference is the monitor period, which therefore cannot be zero or
    // negative.
    EXPECT_GE(record.time, 1);
    EXPECT_GT(record.frequency, record.time);
    if (c.check) c.check(record);
}

// The function at the end makes the test names from the `name` fields, so these must be unique and
// valid in a test name. The sampling cases fix the order of the rules: a value that is not
// positive falls back to its default, 60 or 1, and then a frequency not above the time becomes
// time + 1. So 10 with 30 gives 31, and 1 without a time gives 2. Only the first <Sampling>
// counts, and " 0x1E" reads as 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdDocument,
    ::testing::Values(
        DocumentCase{"noSampling", document(kSystemPerf), true,
                     [](const Thresholds& t) {
                         expectSampling(t, 60, 1);
                         EXPECT_TRUE(t.appThresholds.empty());
                     }},
        DocumentCase{
            "frequencyBelowTime",
            document("<Sampling><Frequency>10</Frequency><Time>30</Time></Sampling>" + std::string(kSystemPerf)), true,
            [](const Thresholds& t) { expectSampling(t, 31, 30); }},
        DocumentCase{
            "nonPositiveSampling",
            document("<Sampling><Frequency>-5</Frequency><Time>0</Time></Sampling>" + std::string(kSystemPerf)), true,
            [](const Thresholds& t) { expectSampling(t, 60, 1); }},
        DocumentCase{"frequencyOneWithoutTime",
                     document("<Sampling><Frequency>1</Frequency></Sampling>" + std::string(kSystemPerf)), true,
                     [](const Thresholds& t) { expectSampling(t, 2, 1); }},
        DocumentCase{"firstSamplingAndHexAndBlanks",
                     document("<Sampling><Frequency> 0x1E</Frequency><Time>+2</Time></Sampling>"
                              "<Sampling><Frequency>99</Frequency></Sampling>" +
                              std::string(kSystemPerf)),
                     true, [](const Thresholds& t) { expectSampling(t, 30, 2); }},
        DocumentCase{"appIdSplitting",
                     document("<Threshold AppID=\",a,,b, c,\"><CPU>10</CPU></Threshold>" + std::string(kSystemPerf)),
                     true,
                     [](const Thresholds& t) {
                         // ",a,,b, c," has six pieces, three of them empty; the empty ones are
                         // dropped.
                         ASSERT_EQ(t.appThresholds.size(), 3u);
                         EXPECT_TRUE(t.find("a"));
                         EXPECT_TRUE(t.find("b"));
                         // Blanks around an id are not trimmed, and ids are case-sensitive, as the
                         // next two lines show.
                         EXPECT_TRUE(t.find(" c"));
                         EXPECT_FALSE(t.find("c"));
                         EXPECT_FALSE(t.find("A"));
                         // One element, one shared record.
                         EXPECT_EQ(t.find("a"), t.find(" c"));
                     }},
        DocumentCase{"firstElementWins",
                     document("<Threshold AppID=\"a\"><CPU>10</CPU></Threshold>"
                              "<Threshold AppID=\"b,a\"><CPU>20</CPU></Threshold>" +
                              std::string(kSystemPerf)),
                     true,
                     [](const Thresholds& t) {
                         // The second element also lists a, but only b takes its limits from
                         // there.
                         EXPECT_EQ(t.find("a")->cpu, 10);
                         EXPECT_EQ(t.find("b")->cpu, 20);
                     }},
        DocumentCase{"withoutAppIdIgnored",
                     document("<Threshold><CPU>10</CPU></Threshold><Threshold AppID=\"\"><CPU>11</CPU></Threshold>" +
                              std::string(kSystemPerf)),
                     true, [](const Thresholds& t) { EXPECT_TRUE(t.appThresholds.empty()); }},
        DocumentCase{"limitsAndLevels",
                     document("<Threshold AppID=\"x\"><CPU Level=\"7\">300</CPU><IO Level=\"-2\">0x10</IO>"
                              "<Memory>  75</Memory></Threshold>"
                              "<Threshold AppID=\"y\"><Memory>-1</Memory><IO>99999999999</IO>"
                              "<CPU>99999999999</CPU></Threshold>"
                              "<Threshold AppID=\"z\"><CPU><![CDATA[42]]></CPU><IO>abc</IO></Threshold>" +
                              std::string(kSystemPerf)),
                     true,
                     [](const Thresholds& t) {
                         const auto x = t.find("x");
                         ASSERT_TRUE(x);
                         // The CPU limit keeps the low 8 bits: 300 - 256 = 44.
                         EXPECT_EQ(x->cpu, 44);
                         EXPECT_EQ(x->cpuLevel, 7);
                         // Leading blanks are skipped. The element has no Level, which reads as 0.
                         EXPECT_EQ(x->memory, 75);
                         EXPECT_EQ(x->memoryLevel, 0);
                         // 0x10 is read as hexadecimal.
                         EXPECT_EQ(x->io, 16);
                         // A level may be negative and is kept as it is.
                         EXPECT_EQ(x->ioLevel, -2);
                         const auto y = t.find("y");
                         ASSERT_TRUE(y);
                         EXPECT_EQ(y->cpu, 255);  // saturated to 2^31-1, low 8 bits
                         // -1 has all bits set, so its low 8 bits are 255.
                         EXPECT_EQ(y->memory, 255);
                         // The IO limit keeps the full 32-bit value, so only the saturation shows.
                         EXPECT_EQ(y->io, 2147483647);
                         const auto z = t.find("z");
                         ASSERT_TRUE(z);
                         // Text in a CDATA section counts like plain text.
                         EXPECT_EQ(z->cpu, 42);
                         // z has no <Memory> at all and its IO is no number; both end up as 0.
                         EXPECT_EQ(z->memory, 0);
                         EXPECT_EQ(z->io, 0);
                     }},
        DocumentCase{"systemPerfAndTiers", document(kSystemPerf), true,
                     [](const Thresholds& t) {
                         ASSERT_TRUE(t.systemPerf);
                         EXPECT_EQ(t.systemPerf->cpu, 90);
                         EXPECT_EQ(t.systemPerf->cpuLevel, 3);
                         EXPECT_EQ(t.systemPerf->memory, 80);
                         EXPECT_EQ(t.systemPerf->memoryLevel, 2);
                         EXPECT_EQ(t.systemPerf->io, 500);
                         EXPECT_EQ(t.systemPerf->ioLevel, 1);
                         // The tiers keep the order of the document; the checks below rely on it.
                         ASSERT_EQ(t.systemPerf->tiers.size(), 3u);
                         EXPECT_EQ(t.systemPerf->tiers[0].io, 100);
                         EXPECT_EQ(t.systemPerf->tiers[0].score, 30);
                         EXPECT_EQ(t.systemPerf->tiers[1].io, 50);
                         // The <Score> without an IO attribute gets the limit 0.
                         EXPECT_EQ(t.systemPerf->tiers[2].io, 0);
                         EXPECT_EQ(t.systemPerf->tiers[2].score, 5);
                     }},
        DocumentCase{"systemEntryForEmptyId",
                     document("<Threshold AppID=\"system\"><CPU>5</CPU></Threshold>" + std::string(kSystemPerf)), true,
                     [](const Thresholds& t) {
                         // The empty id is answered by the entry named "system". The 5 shows that
                         // it comes from that <Threshold> and not from <SystemPerf>, whose CPU
                         // limit is 90.
                         ASSERT_TRUE(t.find(""));
                         EXPECT_EQ(t.find("")->cpu, 5);
                     }},
        DocumentCase{
            "missingSystemPerfKeepsWhatWasRead",
            document("<Sampling><Frequency>30</Frequency></Sampling><Threshold AppID=\"a\"><CPU>9</CPU></Threshold>"),
            false,
            [](const Thresholds& t) {
                // The record keeps what was read although it does not count as loaded, so users
                // must look at `loaded` and not at whether values are present.
                expectSampling(t, 30, 1);
                ASSERT_TRUE(t.find("a"));
                EXPECT_EQ(t.systemPerf, nullptr);
            }},
        DocumentCase{"otherRootReadsNothing",
                     "<Other><Sampling><Frequency>30</Frequency></Sampling><Threshold AppID=\"a\"/>" +
                         std::string(kSystemPerf) + "</Other>",
                     false,
                     [](const Thresholds& t) {
                         // The 30 under the wrong root must not be picked up, so both values stay
                         // at their defaults.
                         expectSampling(t, 60, 1);
                         EXPECT_TRUE(t.appThresholds.empty());
                         EXPECT_EQ(t.systemPerf, nullptr);
                     }},
        DocumentCase{"namesAreCaseSensitive", document("<systemperf/><Threshold appid=\"a\"/>"), false,
                     [](const Thresholds& t) { EXPECT_TRUE(t.appThresholds.empty()); }},
        DocumentCase{"byteOrderMark", "\xEF\xBB\xBF" + document(kSystemPerf), true, nullptr},
        DocumentCase{"endsAtFirstNul", document(kSystemPerf) + std::string("\0<garbage", 9), true, nullptr},
        DocumentCase{"nulBeforeTheEnd", std::string("<ApplicationAware>\0", 19) + kSystemPerf + "</ApplicationAware>",
                     false, [](const Thresholds& t) { EXPECT_EQ(t.systemPerf, nullptr); }},
        DocumentCase{"malformed", document("<Threshold AppID=\"a\">"), false,
                     [](const Thresholds& t) { EXPECT_TRUE(t.appThresholds.empty()); }},
        DocumentCase{"truncated", document(kSystemPerf).substr(0, 60), false, nullptr},
        DocumentCase{"empty", "", false, nullptr},
        DocumentCase{"notUtf8Detected", std::string("\xFF\xFE<\0A\0", 6), false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The timer counts milliseconds in 32 bits: a period that does not fit
// saturates instead of wrapping round to a much shorter one.
TEST(MonitorPeriod, FitsThirtyTwoBitsOrSaturates) {
    struct Case {
        // Both values are strings because they are pasted into the XML.
        const char* frequency;
        const char* time;
        uint32_t periodMs;
    };
    // The period is (frequency - time) * 1000 ms, and 32 bits hold at most 4294967295. 4294968 - 1
    // gives 4294967000, which fits; 4294969 - 1 gives 4294968000, which does not, but with a time
    // of 2 it fits again. 4295001 - 1 gives 4295000000, which would wrap round to 32704 ms, about
    // 33 seconds. In the last case both values are huge but differ by 1, so the period is 1000:
    // the difference counts, not the size of the frequency.
    for (const Case& c : {
             Case{"60", "1", 59000},
             Case{"2", "1", 1000},
             Case{"10", "30", 1000},                              // frequency raised to time + 1
             Case{"4294968", "1", 4294967000u},                   // the longest that fits
             Case{"4294969", "1", Thresholds::kLongestPeriodMs},  // 4 294 968 000 ms
             Case{"4294969", "2", 4294967000u},
             Case{"4295001", "1", Thresholds::kLongestPeriodMs},  // 49.7 days, not 33 s
             Case{"5000000", "1", Thresholds::kLongestPeriodMs},
             Case{"2147483647", "1", Thresholds::kLongestPeriodMs},  // the largest the file holds
             Case{"2147483647", "2147483646", 1000},
         }) {
        // Names the pair in any failure below, since all cases run in one test.
        SCOPED_TRACE(std::string(c.frequency) + " - " + c.time);
        const Thresholds record =
            Thresholds::fromText(document(std::string("<Sampling><Frequency>") + c.frequency + "</Frequency><Time>" +
                                          c.time + "</Time></Sampling>" + kSystemPerf));
        ASSERT_TRUE(record.loaded);
        EXPECT_EQ(record.monitorPeriodMs(), c.periodMs);
    }
    // A record that has read nothing already has a usable period: 60 - 1 seconds.
    EXPECT_EQ(Thresholds().monitorPeriodMs(), 59000u);
}

// The process-wide record is made once per process, so each case runs in a
// child process of its own.
class ThresholdsInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // In this style GoogleTest starts the test program again for the child instead of only
        // forking, so the child has no instance yet and may start threads of its own.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child started again passes through SetUp as well, so the modules are loaded there
        // too.
        lxtest::loadSuiteModules();
    }
};

TEST_F(ThresholdsInstance, LoadsTheEncryptedFileOnce) {
    // The file has to be written before the first call of instance(). Two threads then ask for it
    // together, and both must get the address that a later call returns. After that the file is
    // replaced by a document without <SystemPerf>, which would not load, so a record that is still
    // loaded with 20, 2 and 50 proves that nothing was read again. exitChild() removes the home,
    // because its destructor does not run in a process that ends this way.
    EXPECT_EXIT(
        {
            lxtest::SuiteHome home;
            home.writeEncryptedConfig(
                document("<Sampling><Frequency>20</Frequency><Time>2</Time></Sampling>"
                         "<Threshold AppID=\"app.one\"><CPU>50</CPU></Threshold>" +
                         std::string(kSystemPerf)));
            const Thresholds* seen[2] = {};
            std::thread a([&] { seen[0] = &Thresholds::instance(); });
            std::thread b([&] { seen[1] = &Thresholds::instance(); });
            a.join();
            b.join();
            const Thresholds& t = Thresholds::instance();
            // A changed file takes effect only in a new process.
            home.writeEncryptedConfig(document(""));
            const bool ok = seen[0] == &t && seen[1] == &t && t.loaded && t.frequency == 20 && t.time == 2 &&
                            t.find("app.one") && t.find("app.one")->cpu == 50 && t.systemPerf &&
                            Thresholds::instance().loaded;
            lxtest::exitChild(ok);
        },
        ::testing::ExitedWithCode(0), "");
}

// Loading itself needs no fresh process: a record of its own, read as the
// process-wide one is.
class ThresholdsRead : public ::testing::Test {
protected:
    void SetUp() override {
        lxtest::loadSuiteModules();
        // Made after the modules are loaded, and anew for each test.
        home_.emplace();
    }
    lxtest::SuiteHome& home() { return *home_; }

private:
    // Optional so that SetUp decides when the home is created. GoogleTest destroys the fixture
    // after each test, which removes the folder and restores LXSUITE_HOME.
    std::optional<lxtest::SuiteHome> home_;
};

TEST_F(ThresholdsRead, TamperedFileIsNotLoadedAndNotLogged) {
    home().writeEncryptedConfig(document(kSystemPerf));
    std::string sealed = home().readFile("Config/appaware.xml");
    // Flipping one bit of the last byte must be enough to make the whole file unreadable.
    sealed.back() ^= 0x40;
    home().writeFile("Config/appaware.xml", sealed);
    // Cleared just before the read, so the log text examined below comes from that read alone.
    home().clearLog();
    const Thresholds t = Thresholds::read(host::HostServices::standard());
    EXPECT_FALSE(t.loaded);
    // None of the sealed document may reach the record: the sampling defaults stay and there are
    // no system limits.
    EXPECT_EQ(t.frequency, 60);
    EXPECT_EQ(t.time, 1);
    EXPECT_FALSE(t.systemPerf);
    // This message belongs to the XML parser. Its absence shows that the changed file was rejected
    // before parsing.
    EXPECT_EQ(home().logText().find("load threshold data failed"), std::string::npos);
}

TEST_F(ThresholdsRead, MissingFileIsNotLoadedAndConfigFolderIsMade) {
    // SuiteHome writes no such file itself, and remove_all accepts a missing one, so this only
    // makes the starting point certain.
    std::filesystem::remove_all(home().file("Config/appaware.xml"));
    EXPECT_FALSE(Thresholds::read(host::HostServices::standard()).loaded);
    EXPECT_TRUE(std::filesystem::is_directory(home().file("Config")));
}

TEST_F(ThresholdsRead, MalformedFileLogsTheParserLine) {
    // The encryption is in order here and only the XML is broken, so the read gets as far as the
    // parser, unlike with the tampered file.
    home().writeEncryptedConfig("<ApplicationAware><Sampling>");
    home().clearLog();
    EXPECT_FALSE(Thresholds::read(host::HostServices::standard()).loaded);
    const std::string log = home().logText();
    // The fixed parts of the line are checked one by one, leaving the status number and the
    // description open; the next test pins those down.
    EXPECT_NE(log.find("threshold/threshold:"), std::string::npos) << log;
    EXPECT_NE(log.find("Thresholds::load load threshold data failed[ "), std::string::npos) << log;
    EXPECT_NE(log.find(" ], description[ "), std::string::npos) << log;
    EXPECT_NE(log.find(" ] \n"), std::string::npos) << log;
}

TEST(ThresholdsParseLine, StatusAndDescriptionAreLogged) {
    lxtest::loadSuiteModules();
    // fromText() needs no file, but the home supplies the log that is read below.
    lxtest::SuiteHome home;
    home.clearLog();
    EXPECT_FALSE(Thresholds::fromText("<ApplicationAware><Sampling>").loaded);
    pugi::xml_parse_result expected;
    // The input ends with its elements still open, for which pugixml reports this status. Taking
    // the number and the description from the library keeps the expected line free of copied text.
    expected.status = pugi::status_end_element_mismatch;
    const std::string line = "Thresholds::load load threshold data failed[ " +
                             std::to_string(static_cast<int>(expected.status)) + " ], description[ " +
                             expected.description() + " ] \n";
    EXPECT_NE(home.logText().find(line), std::string::npos) << home.logText();
}

}  // namespace
