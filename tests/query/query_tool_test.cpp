// lxsuite query: the real program against a history written through the
// storage and the real catalogue module, through the plug-in's exports only.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "util/clock.h"

namespace {

using nlohmann::json;
// Exactly 24 hours in milliseconds, so subtracting it keeps the hour of the day only where no
// change of summer time lies between.
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kHour = 3'600'000;

// Milliseconds of a local date and hour. std::tm counts years from 1900 and months from 0, and
// mktime reads the fields in the local time zone, so these times line up with the plain dates the
// tests pass to --from and --to.
int64_t localMillis(int year, int month, int day, int hour = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    // A negative value makes mktime work out whether summer time applies on that date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

// Each test starts from the same small history of "tester", which runs without --user are expected
// to read. The figures in the tests follow from the records made here, so a record added or moved
// changes what they must expect.
class QueryToolTest : public lxtest::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // Taken once, so a test can compare a stored time with the same number exactly, as with
        // createTime.
        now = lxappaware::nowMillis();
        auto db = lxappaware::AppAwareDB::create("tester");
        // Each call adds one cycle: the editor gets three and the shell one, which fixes their
        // order in top-usage. The third application is missing from the catalogue below, so usage
        // lists show two entries, not three.
        for (int i = 0; i < 3; ++i) db->addUsageTime("editor", now - kDay);
        db->addUsageTime("shell", now - kDay);
        db->addUsageTime("uncatalogued", now - kDay);

        lxappaware::SystemScoreModel score;
        score.timestamp = localMillis(2024, 3, 10, 12);
        score.score = 64;
        score.warn = 1;
        db->insertSystemScore(score);
        // The first instant of the 11th, one step past the end of the 10th. The same model is
        // reused, so warn stays 1 here too.
        score.timestamp = localMillis(2024, 3, 11);  // the next midnight
        score.score = 65;
        db->insertSystemScore(score);

        lxappaware::ExceptionRecordModel exception;
        exception.subject = "system";
        exception.subject_type = 1;
        // Late in the evening, so a --to date that stopped at its own midnight would lose this
        // record.
        exception.timestamp = localMillis(2024, 3, 10, 23);
        exception.exception_type = 2;
        db->insertExceptionRecords({exception});

        lxappaware::ProcRunModel run;
        run.appid = "editor";
        run.create_time = now - 2 * kHour;
        run.end_time = now - kHour;
        db->saveProcRuns({run});

        const std::string install = home->file("apps/editor");
        std::filesystem::create_directories(install);
        // The only file in the install folder, so its 4096 bytes are the disk usage expected
        // later. The stream is a temporary, so the file is closed at the end of this statement,
        // before the program reads it.
        std::ofstream(install + "/editor.bin") << std::string(4096, 'e');
        // The shell has an escape character in its name for the table test, and no install folder
        // or icon.
        home->writeCatalog(json{{"applications",
                                 {{{"id", "editor"},
                                   {"displayName", "Editor"},
                                   {"displayIcon", "ed.png"},
                                   {"installLocation", install},
                                   {"dataFolders", json::array()}},
                                  {{"id", "shell"}, {"displayName", "Shell\x1b[31m"}}}}}
                               .dump());
    }

    // Puts "query" in front and "--json" at the end, so callers give just the subcommand and its
    // arguments. Output that is not JSON comes back as a discarded value instead of throwing, and
    // a bad exit code is recorded without ending the test.
    json runJson(std::vector<std::string> args) {
        args.insert(args.begin(), "query");
        args.push_back("--json");
        auto run = lxtest::runLxsuite(args, 30);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return json::parse(run.out, nullptr, false);
    }

    int64_t now = 0;
};

TEST_F(QueryToolTest, ReportsEachOperationAsJsonForTheBoundUser) {
    const json top = runJson({"top-usage", "--days", "30"});
    ASSERT_TRUE(top.is_array()) << top;
    // Stops the test before the entries are indexed if there are too few.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]["appId"], "editor");
    EXPECT_EQ(top[0]["displayName"], "Editor");
    EXPECT_EQ(top[0]["duration"], 3);
    EXPECT_EQ(top[1]["appId"], "shell");

    const json one = runJson({"usage-of", "editor"});
    EXPECT_EQ(one["duration"], 3);
    EXPECT_EQ(one["diskUsage"], 4096);
    EXPECT_EQ(one["displayIcon"], "ed.png");

    const json runs = runJson({"runs", "editor", "--days", "1"});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["createTime"], now - 2 * kHour);

    // The one exception in the history has the subject "system", so the counts for applications
    // are zero.
    EXPECT_EQ(runJson({"type-count", "editor", "1"})["count"], 0);
    EXPECT_EQ(runJson({"app-exceptions"})["count"], 0);
    EXPECT_EQ(runJson({"usage", "--days", "2"}).size(), 2u);
    EXPECT_TRUE(runJson({"top-exceptions"}).empty());
}

TEST_F(QueryToolTest, ToDateIncludesItsWholeDayOnly) {
    // The range runs from the midnight that opens the 10th up to the one that closes it: the noon
    // score of 64 is in, the midnight score of 65 is out.
    const json sameDay = runJson({"scores", "--from", "2024-03-10", "--to", "2024-03-10"});
    ASSERT_EQ(sameDay.size(), 1u);
    EXPECT_EQ(sameDay[0]["score"], 64);
    EXPECT_EQ(sameDay[0]["warn"], 1);
    EXPECT_EQ(runJson({"scores", "--from", "2024-03-10", "--to", "2024-03-11"}).size(), 2u);
    // Without --to the range stays open at its end, and the first instant of the --from day
    // counts, so the score of 65 is found.
    EXPECT_EQ(runJson({"scores", "--from", "2024-03-11"}).size(), 1u);

    const json counts = runJson({"system-exceptions", "--from", "2024-03-10", "--to", "2024-03-10"});
    // Types without a record are still listed, with a count of 0, so the answer has three entries
    // in any range.
    EXPECT_EQ(counts, json::parse(R"([{"count":0,"type":1},{"count":1,"type":2},{"count":0,"type":3}])"));
}

TEST_F(QueryToolTest, TableOutputKeepsControlCharactersOut) {
    auto run = lxtest::runLxsuite({"query", "top-usage"}, 30);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Editor"), std::string::npos);
    // Only the escape character itself becomes a question mark; the rest of the sequence stays as
    // ordinary text.
    EXPECT_NE(run.out.find("Shell?[31m"), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

// Usage is counted in cycles: the table gives the time too, at the
// configured cycle, and every figure its unit.
TEST_F(QueryToolTest, TablesCarryTheirUnits) {
    // Sets a cycle of 30 seconds before the first run, so the editor's 3 cycles must show as 90
    // seconds, 0:01:30.
    home->writeEncryptedConfig(
        "<ApplicationAware><Sampling><Frequency>30</Frequency><Time>1</Time></Sampling><SystemPerf/></ApplicationAware>");
    auto run = lxtest::runLxsuite({"query", "top-usage"}, 30);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("CYCLES  TIME (30 s A CYCLE)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  3       0:01:30\n"), std::string::npos) << run.out;

    run = lxtest::runLxsuite({"query", "usage-of", "editor"}, 30);
    EXPECT_NE(run.out.find("CYCLES  TIME (30 s A CYCLE)  DISK BYTES"), std::string::npos) << run.out;

    run = lxtest::runLxsuite({"query", "system-exceptions", "--from", "2024-03-10", "--to", "2024-03-10"}, 30);
    EXPECT_NE(run.out.find("2 memory     1\n"), std::string::npos) << run.out;
    // A type with no record keeps its row, as it does in the JSON answer.
    EXPECT_NE(run.out.find("3 I/O        0\n"), std::string::npos) << run.out;
}

TEST_F(QueryToolTest, AnotherUserHasAnotherHistory) {
    auto other = lxappaware::AppAwareDB::create("someone-else");
    other->addUsageTime("shell", now - kDay);
    // Lets go of this handle before the program opens the same history.
    other.reset();
    const json top = runJson({"top-usage", "--user", "someone-else"});
    // A single entry shows that the editor's cycles, stored for "tester", did not mix in.
    ASSERT_EQ(top.size(), 1u) << top;
    EXPECT_EQ(top[0]["appId"], "shell");
}

// A name is checked as bind checks it, and one without a history gets none.
TEST_F(QueryToolTest, UserNamesAreCheckedAndNoHistoryIsMade) {
    // Path separators, a leading dot or dash, a space, 65 characters and the empty name are each
    // refused with exit code 2, before any lookup of a history.
    for (const std::string& name :
         std::vector<std::string>{"../escape", "a/b", ".hidden", "-dash", "with space", std::string(65, 'x'), ""}) {
        auto run = lxtest::runLxsuite({"query", "scores", "--user", name}, 30);
        EXPECT_EQ(run.exitCode, 2) << name << ": " << run.err;
        EXPECT_NE(run.err.find("invalid user name"), std::string::npos) << run.err;
        auto bind = lxtest::runLxsuite({"bind", name}, 30);
        EXPECT_EQ(bind.exitCode, 2) << name << ": " << bind.err;
        // A leading dash reads as an option there.
        if (name.rfind('-', 0) != 0) {
            EXPECT_NE(bind.err.find("invalid user name"), std::string::npos) << bind.err;
        }
    }
    for (const char* sub : {"scores", "usage-of"}) {
        std::vector<std::string> args = {"query", sub, "--user", "nobody"};
        // usage-of needs an application, which goes right after the subcommand, at index 2.
        if (std::string(sub) == "usage-of") args.insert(args.begin() + 2, "editor");
        auto run = lxtest::runLxsuite(args, 30);
        // A well-formed request that cannot be answered ends with 1, a malformed one with 2.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, "lxsuite: query: no history for nobody\n");
    }
    // Reading must not create the user's folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(home->file("Documents/nobody")));
}

// Every subcommand answers a range option it does not take in one way.
TEST_F(QueryToolTest, RangeOptionsGetOneMessage) {
    // The arguments leave out "query", so args[0] is the subcommand and can be reused in the
    // expected message.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"usage-of", "editor", "--days", "3"}, "usage-of takes no range option"},
        {{"usage-of", "editor", "--from", "2024-03-10"}, "usage-of takes no range option"},
        {{"top-usage", "--from", "2024-03-10"}, "top-usage takes --days N only"},
        {{"top-exceptions", "--to", "2024-03-10"}, "top-exceptions takes --days N only"},
        {{"usage", "--from", "2024-03-10", "--to", "2024-03-11"}, "usage takes --days N or --from DATE"},
    };
    for (const Case& c : cases) {
        // A copy, because the original list is still needed for the message below.
        auto args = c.args;
        args.insert(args.begin(), "query");
        auto run = lxtest::runLxsuite(args, 30);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // Compared whole, so the prefix, the reason and the pointer to the right help page are all
        // fixed. The first case must give "lxsuite: query: usage-of takes no range option (see
        // lxsuite query usage-of --help)".
        EXPECT_EQ(run.err, "lxsuite: query: " + c.message + " (see lxsuite query " + c.args[0] + " --help)\n");
    }
    // What each takes is what its help shows.
    const auto help = lxtest::runLxsuite({"query", "top-usage", "--help"}, 30);
    EXPECT_NE(help.out.find("--days N"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("--from"), std::string::npos) << help.out;
}

TEST_F(QueryToolTest, RejectsMalformedRequests) {
    // Besides unknown words and missing arguments, the list holds --to without --from, a day that
    // February never has, a negative count of days, --days mixed with --from, and a range that
    // ends before it starts. The empty entry is "query" alone.
    const std::vector<std::vector<std::string>> cases = {
        {"bogus"},
        {},
        {"scores", "--to", "2024-03-10"},
        {"scores", "--from", "2024-02-30"},
        {"scores", "--from", "10/03/2024"},
        {"scores", "--days", "-1"},
        {"scores", "--days", "2", "--from", "2024-03-10"},
        {"scores", "--from", "2024-03-11", "--to", "2024-03-10"},
        {"usage-of"},
        {"type-count", "editor", "x"},
        {"top-usage", "--from", "2024-03-10"},
        {"scores", "extra"},
        {"scores", "--frobnicate"},
    };
    for (auto args : cases) {
        args.insert(args.begin(), "query");
        auto run = lxtest::runLxsuite(args, 30);
        EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args) << ": " << run.out;
        // Only the prefix is checked, since the wording differs from case to case.
        EXPECT_NE(run.err.find("lxsuite: query:"), std::string::npos) << run.err;
    }
    auto help = lxtest::runLxsuite({"query", "--help"}, 30);
    // Asking for help is a success and prints to standard output, not to the error stream.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage-of APP"), std::string::npos);
}

}  // namespace
