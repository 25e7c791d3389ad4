/*
 * Checks how measured totals become a load score, how limits become exceptions, and how an
 * exception becomes a database row and an event. The detection tests pass samples with limits and
 * compare the resulting Exception objects; the recording tests build an Exception by hand and
 * capture what recordException hands to the session. Totals of 100 are used in most cases so that
 * raw counters read directly as percentages. A total of 0 stands for a window that could not be
 * measured.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "fake_catalogue.h"
#include "monitor/exception_detection.h"
#include "monitor/record_exception.h"

namespace lxappaware {
namespace {

// Limits no real window reaches.
Threshold quietLimits() {
    Threshold t;
    t.cpu = 200;
    t.memory = 200;
    // A negative I/O limit is off; if it were compared like the others, even 0 MiB would reach it.
    t.io = -1;
    return t;
}

// With both totals at 100, a counter of 30 is 30 percent.
SystemTotals hundredTotals() { return SystemTotals{100, 100}; }

struct ScoreCase {
    const char* name;
    uint64_t busy, used, ioMiB;
    std::vector<ScoreTier> tiers;
    SystemTotals totals;
    int32_t expected;
};

TEST(SystemScore, TableOfWindows) {
    // The expected scores fit 40 * (1 - (1 - x)^2) for the processor share and again for the
    // memory share, plus a fifth of the matched tier's score. For 30 and 60 percent that is 20.4 +
    // 33.6 = 54, with nothing for I/O because no tier matches. For 25 and 75 percent it is 17.5 +
    // 37.5, plus 10 for the tier of 50, so 65.
    const std::vector<ScoreCase> cases = {
        {"half load, no tier", 50, 50, 0, {{10, 100}}, hundredTotals(), 60},
        {"tiers from the top", 25, 75, 600, {{1000, 100}, {500, 50}, {0, 0}}, hundredTotals(), 65},
        {"thirty and sixty", 30, 60, 0, {}, hundredTotals(), 54},
        {"full load, first tier 0", 100, 100, 0, {{0, 100}, {1000, 0}}, hundredTotals(), 100},
        {"zero totals keep only the io term", 40, 40, 0, {{0, 100}}, SystemTotals{0, 0}, 20},
        {"first matching tier wins, not the best", 0, 0, 2000, {{0, 10}, {1000, 100}}, hundredTotals(), 2},
    };
    for (const auto& c : cases) {
        SystemSample sample;
        sample.busyCpu = c.busy;
        sample.usedMemory = c.used;
        // The table gives MiB and the sample holds bytes.
        sample.ioTotal = c.ioMiB << 20;
        SystemPerf perf;
        perf.tiers = c.tiers;
        EXPECT_EQ(computeSystemScore(sample, perf, c.totals), c.expected) << c.name;
    }
}

TEST(AppExceptions, ProcessorLimitReachedAtNotBelow) {
    // The other limits cannot be reached, so exactly one exception means that the processor limit
    // alone fired.
    auto limit = std::make_shared<Threshold>(quietLimits());
    limit->cpu = 30;
    limit->cpuLevel = 7;
    AppInfo app;
    app.appId = "editor";
    app.sampleTime = 1234;

    app.cpu = 30;
    auto at = detectAppExceptions(app, limit, hundredTotals());
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0]->type, kCpuException);
    EXPECT_EQ(at[0]->value, 30);
    EXPECT_EQ(at[0]->threshold, 30);
    EXPECT_EQ(at[0]->level, 7);
    EXPECT_EQ(at[0]->subject, "editor");
    EXPECT_EQ(at[0]->time, 1234);

    // One percent below the limit; the comparison at 30 included equality.
    app.cpu = 29;
    EXPECT_TRUE(detectAppExceptions(app, limit, hundredTotals()).empty());
}

TEST(AppExceptions, OrderAndUnitsOfAllThreeKinds) {
    Threshold limits;
    limits.cpu = 0;  // reached in every window
    limits.memory = 50;
    limits.io = 3;
    AppInfo app;
    app.cpu = 0;
    app.memory = 60;
    // Slightly over 3 MiB in bytes: the value is rounded down to whole MiB before it is reported,
    // and 3 reaches the limit of 3.
    app.io = (3ULL << 20) + 5;
    auto found = detectAppExceptions(app, std::make_shared<Threshold>(limits), hundredTotals());
    ASSERT_EQ(found.size(), 3u);
    // The order is part of the contract checked here: processor, memory, then I/O.
    EXPECT_EQ(found[0]->type, kCpuException);
    EXPECT_EQ(found[1]->type, kMemoryException);
    EXPECT_EQ(found[1]->value, 60);
    EXPECT_EQ(found[2]->type, kIoException);
    EXPECT_EQ(found[2]->value, 3);
}

TEST(AppExceptions, NullLimitsAndZeroTotalsGiveNoPercentException) {
    AppInfo app;
    EXPECT_TRUE(detectAppExceptions(app, nullptr, hundredTotals()).empty());

    Threshold limits;  // all zero: every limit reached where it can be judged
    // Without totals no percentage can be formed, so those two limits stay silent even at 0. I/O
    // is an absolute amount and 0 reaches 0.
    auto found = detectAppExceptions(app, std::make_shared<Threshold>(limits), SystemTotals{0, 0});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->type, kIoException);
}

TEST(SystemExceptions, SubjectScoreAndNullPerf) {
    SystemSample sample;
    sample.busyCpu = 50;
    sample.usedMemory = 50;
    sample.sampleTime = 99;
    EXPECT_TRUE(detectSystemExceptions(sample, nullptr, hundredTotals()).empty());

    auto perf = std::make_shared<SystemPerf>();
    // Assigning through the base part sets the inherited limits and leaves the score tiers as they
    // were.
    static_cast<Threshold&>(*perf) = quietLimits();
    perf->memory = 50;
    auto found = detectSystemExceptions(sample, perf, hundredTotals());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->subject, "system");
    EXPECT_EQ(found[0]->time, 99);
    // The subject is the machine, so there is no catalogue object to attach.
    EXPECT_FALSE(found[0]->record);
    // 50 percent gives 30 points each for processor and memory, and I/O adds nothing.
    EXPECT_EQ(computeSystemScore(sample, *perf, hundredTotals()), 60);
}

TEST(SystemExceptions, FailedSnapshotGivesNoPercentException) {
    SystemSample sample;
    auto perf = std::make_shared<SystemPerf>();
    perf->io = -1;  // only the percentages could fire
    EXPECT_TRUE(detectSystemExceptions(sample, perf, SystemTotals{0, 0}).empty());
}

// Copies the texts out during insert, because the event carries plain pointers that need not stay
// valid after the call. Tests should read subjects, details and documents, not the pointers kept
// in words. Reference counting does nothing, as the tests keep the session on the stack.
class RecordingSession : public lxsuite::IInsertSession {
public:
    void addRef() override {}
    int32_t release() override { return 0; }
    int32_t insert(lxsuite::EventWords event) override {
        words.push_back(event);
        subjects.emplace_back(event.subject);
        details.emplace_back(event.detail);
        documents.emplace_back(event.json);
        return 0;
    }
    const char* user() override { return "tester"; }

    std::vector<lxsuite::EventWords> words;
    std::vector<std::string> subjects, details, documents;
};

TEST(RecordException, SystemEventWordsRowAndDocument) {
    Exception e;
    e.subject = "system";
    // Different values in the two halves show the split into 32-bit words: 5 goes to timeHigh and
    // 7 to timeLow.
    e.time = 0x0000000500000007LL;
    e.type = kMemoryException;
    e.level = 3;
    e.value = 88;
    e.threshold = 80;
    RecordingSession session;
    const auto row = recordException(e, &session);

    EXPECT_EQ(row.subject, "system");
    EXPECT_EQ(row.subject_type, 1);
    EXPECT_EQ(row.timestamp, e.time);
    EXPECT_EQ(row.exception_type, 2);
    EXPECT_EQ(row.exception_value, 88);

    ASSERT_EQ(session.words.size(), 1u);
    const auto& w = session.words[0];
    EXPECT_EQ(w.w1, 0);
    EXPECT_EQ(w.category, 6);
    EXPECT_EQ(w.level, 3);
    EXPECT_EQ(w.timeLow, 7u);
    EXPECT_EQ(w.timeHigh, 5u);
    EXPECT_EQ(session.subjects[0], "system");
    EXPECT_EQ(session.details[0], "");
    // The bitwise OR is 0 only if all five words are 0.
    EXPECT_EQ(w.w8 | w.w9 | w.w10 | w.w11 | w.w12, 0);
    EXPECT_EQ(w.w14, 5);
    EXPECT_EQ(w.w15, 1);
    // nlohmann::json sorts object keys by default, so the text can be compared as a whole. Without
    // a catalogue record the document has no application fields.
    EXPECT_EQ(session.documents[0], R"({"exception":2,"threshold":80,"value":88})");
}

TEST(RecordException, ApplicationDocumentAndSubjectTypes) {
    // Declared before the exception that refers to it, so the handle is released while this object
    // still exists.
    lxtest::FakeApplication app("editor");
    app.name = "Éditeur";
    // Each invalid byte comes out as one U+FFFD, EF BF BD in UTF-8, where a strict dump would
    // throw.
    app.publisherText = "ACME \xff\xfe corp";  // not UTF-8
    app.icon = u"/opt/editor/icon.png";
    Exception e;
    e.subject = "editor";
    e.type = kCpuException;
    e.value = 40;
    e.threshold = 30;
    e.record = host::RefHandle<lxsuite::IApplication>(&app);

    RecordingSession session;
    EXPECT_EQ(recordException(e, &session).subject_type, 2);
    // The fake's null install location is written as an empty string, so the key is still present.
    EXPECT_EQ(session.documents[0],
              "{\"displayIcon\":\"/opt/editor/icon.png\",\"displayName\":\"Éditeur\","
              "\"exception\":1,\"installLocation\":\"\",\"publisher\":\"ACME \xEF\xBF\xBD\xEF\xBF\xBD corp\","
              "\"threshold\":30,\"value\":40}");

    // An application that happens to be named "system" counts as the machine.
    e.subject = "system";
    // The row is returned even without a session; only the event is left out.
    EXPECT_EQ(recordException(e, nullptr).subject_type, 1);
    EXPECT_EQ(session.words.size(), 1u);  // no session: dropped
}

}  // namespace
}  // namespace lxappaware
