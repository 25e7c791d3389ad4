// Log batches of the real base library, opened through the plug-in's guard:
// what reaches the file inside a batch and when.
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_services_wrapper.h"
#include "host/log.h"
#include "host/log_batch.h"
#include "lxbase/log_batch.h"
#include "suite_fixture.h"

using namespace lxappaware;
using namespace lxappaware::host;

namespace {

// Has no capture groups, so the level and the line number stay groups 1 and 2 in the layout below.
const std::string kStamp = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})";

// The number goes in as the source line, so lineNumbers can read it back from the log and tell
// which calls arrived and in what order.
void logLine(LogLevel level, int number, const std::string& text) {
    writeLog(level, "host/test", number, "LogBatchTest::run", text + "\n");
}

// The file's lines, each of which must be a whole line of logLine; the
// numbers in file order.
std::vector<int> lineNumbers(const std::string& log, const std::string& text) {
    // The text enters the pattern unescaped, so callers must use texts without characters special
    // to regular expressions.
    const std::regex layout("^" + kStamp + " (INFO|ERROR) host/test:(\\d+) LogBatchTest::run " + text + "$");
    std::vector<int> numbers;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        EXPECT_TRUE(std::regex_match(line, found, layout)) << line;
        // A line that does not match leaves found empty. It is reported above and skipped here, so
        // the remaining lines are still checked.
        if (!found.empty()) numbers.push_back(std::stoi(found[2]));
    }
    // getline also accepts a last line without its line feed, so a cut line has to be looked for
    // separately.
    EXPECT_TRUE(log.empty() || log.back() == '\n') << "a cut line at the end";
    return numbers;
}

class LogBatchTest : public ::testing::Test {
protected:
    void SetUp() override { lxtest::loadSuiteModules(); }
    lxtest::SuiteHome home_;
    HostServices& services_ = HostServices::standard();
};

TEST_F(LogBatchTest, LinesArriveWholeAndInOrderWhenTheBatchEnds) {
    {
        const LogBatch batch(services_);
        for (int i = 1; i <= 3; ++i) logLine(LogLevel::Info, i, "held");
        // Read while the batch is still open: the three lines must be pending, not in the file.
        EXPECT_EQ(home_.logText(), "");
    }
    EXPECT_EQ(lineNumbers(home_.logText(), "held"), (std::vector<int>{1, 2, 3}));
    logLine(LogLevel::Info, 4, "held");  // no batch: at once
    EXPECT_EQ(lineNumbers(home_.logText(), "held"), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(LogBatchTest, AnErrorIsWrittenAtOnceWithTheLinesBeforeIt) {
    const LogBatch batch(services_);
    logLine(LogLevel::Info, 1, "line");
    logLine(LogLevel::Info, 2, "line");
    logLine(LogLevel::Error, 3, "line");
    EXPECT_EQ(lineNumbers(home_.logText(), "line"), (std::vector<int>{1, 2, 3}));
    logLine(LogLevel::Info, 4, "line");
    EXPECT_EQ(lineNumbers(home_.logText(), "line"), (std::vector<int>{1, 2, 3}));
}

// What a crash can lose is bounded: a long batch reaches the file as it goes.
TEST_F(LogBatchTest, PendingLinesAreWrittenAtTheBoundWithinTheBatch) {
    const std::string payload(100, 'p');
    const LogBatch batch(services_);
    int written = 0;
    // Counts payload bytes only. The stamp, level and place make each line longer in the file, so
    // the bound is certainly passed before the loop ends.
    for (size_t bytes = 0; bytes < lxsuite::base::kLogBatchBytes + 200; bytes += payload.size()) {
        logLine(LogLevel::Info, ++written, payload);
    }
    const std::vector<int> inFile = lineNumbers(home_.logText(), payload);
    ASSERT_FALSE(inFile.empty());
    // The lines after the last write are still pending, so the file holds fewer than were logged.
    // The loop below checks that those present are 1, 2, 3 and so on without a gap.
    EXPECT_LT(inFile.size(), static_cast<size_t>(written));
    for (size_t i = 0; i < inFile.size(); ++i) EXPECT_EQ(inFile[i], static_cast<int>(i) + 1);
    EXPECT_GE(home_.logText().size(), lxsuite::base::kLogBatchBytes);
}

TEST_F(LogBatchTest, NestedBatchesWriteAtTheOutermostEnd) {
    {
        const LogBatch outer(services_);
        logLine(LogLevel::Info, 1, "nested");
        {
            const LogBatch inner(services_);
            logLine(LogLevel::Info, 2, "nested");
        }
        logLine(LogLevel::Info, 3, "nested");
        // The end of the inner batch must not write anything while the outer one is open.
        EXPECT_EQ(home_.logText(), "");
    }
    EXPECT_EQ(lineNumbers(home_.logText(), "nested"), (std::vector<int>{1, 2, 3}));
}

TEST_F(LogBatchTest, PendingLinesGoToTheLogOfTheirOwnHome) {
    const LogBatch batch(services_);
    logLine(LogLevel::Info, 1, "first");
    {
        const lxtest::SuiteHome other;
        logLine(LogLevel::Info, 2, "other");
        EXPECT_EQ(lineNumbers(home_.logText(), "first"), (std::vector<int>{1}));
        EXPECT_EQ(other.logText(), "");
        logLine(LogLevel::Error, 3, "other");
        EXPECT_EQ(lineNumbers(other.logText(), "other"), (std::vector<int>{2, 3}));
    }
    EXPECT_EQ(lineNumbers(home_.logText(), "first"), (std::vector<int>{1}));
}

TEST_F(LogBatchTest, LinesOfTwoThreadsInOneBatchAllArriveWhole) {
    constexpr int kLines = 400;
    const std::string payload(90, 't');
    {
        const LogBatch batch(services_);
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([t, &payload] {
                for (int i = 0; i < kLines; ++i) logLine(LogLevel::Info, t * kLines + i, payload);
            });
        }
        // Both threads must finish before the batch closes, so that all their lines fall inside
        // it.
        for (auto& thread : threads) thread.join();
    }
    // Whole lines, each thread's in its own order, none lost or doubled.
    std::vector<int> next = {0, kLines};
    for (int number : lineNumbers(home_.logText(), payload)) {
        // The quotient names the thread: 0 to 399 belong to the first, 400 to 799 to the second.
        // The threads may interleave freely, but a lost, doubled or swapped line breaks that
        // thread's sequence.
        int& expected = next[static_cast<size_t>(number / kLines)];
        EXPECT_EQ(number, expected);
        expected = number + 1;
    }
    // Catches lines missing at the end, which the loop cannot notice: the next numbers must be 400
    // and 800.
    EXPECT_EQ(next, (std::vector<int>{kLines, 2 * kLines}));
}

// A base library without the batch exports: each line is written at once.
TEST_F(LogBatchTest, WithoutTheExportsLinesAreWrittenAtOnce) {
    class NoBatchExports : public HostServicesWrapper {
    public:
        using HostServicesWrapper::HostServicesWrapper;
        void* hostExport(std::string_view suiteName, const char* symbol) override {
            // Hides just the exports whose names end in LogBatch; other lookups go on to the real
            // services.
            return std::string_view(symbol).ends_with("LogBatch") ? nullptr
                                                                  : HostServicesWrapper::hostExport(suiteName, symbol);
        }
    };
    NoBatchExports services(services_);
    const LogBatch batch(services);
    logLine(LogLevel::Info, 1, "direct");
    // The batch object is still alive here, so the line can only have been written directly.
    EXPECT_EQ(lineNumbers(home_.logText(), "direct"), (std::vector<int>{1}));
}

}  // namespace
