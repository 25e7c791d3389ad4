// lxsuite report: the real program against a history written through the
// storage, with the real catalogue module and threshold configuration; the
// page and the CSV files read back as text.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "platform/time.h"
#include "raw_database.h"
#include "storage/app_aware_db.h"
#include "suite_fixture_system.h"
#include "util/clock.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
constexpr int64_t kDay = 86'400'000;
constexpr int64_t kHour = 3'600'000;

// The page test looks for this text unchanged, so it must hold nothing that the program escapes
// inside a script, such as "</script" or "<!--".
const char* const kFakeChartJs = "/* stand-in chart library */ window.Chart = function () {};\n";

// The local calendar day of a time, in the form the --from and --to options take. The buffer holds
// the ten characters of the date and the closing null with room to spare.
std::string localDate(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// Counts without overlap, since the search resumes after each match: "aa" is found twice in
// "aaaa". The text looked for must not be empty, or the position would never advance.
size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// Builds one history, catalogue, configuration and chart file for each test, and gives two helpers
// that run the program and read back its page or its CSV files. Most expected figures are sums
// over the records made in SetUp.
class ReportToolTest : public lxtest::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        now = lxappaware::nowMillis();
        today = lxappaware::platform::dayStartMillis(now);
        // Older than the 30 days a report covers when no range is given, so this day shows up only
        // when asked for by date.
        oldDay = today - 40 * kDay;
        auto db = lxappaware::AppAwareDB::create("tester");
        // The editor has 3 + 2 = 5 cycles in the default range and 7 on the old day. With the
        // shell's one, the total is 6; the uncatalogued application is not counted in it.
        for (int i = 0; i < 3; ++i) db->addUsageTime("editor", today - kDay);
        for (int i = 0; i < 2; ++i) db->addUsageTime("editor", today);
        for (int i = 0; i < 7; ++i) db->addUsageTime("editor", oldDay);
        db->addUsageTime("shell", today);
        db->addUsageTime("uncatalogued", today);

        lxappaware::SystemScoreModel score;
        // Two scores, 40 and 70, give a minimum, a mean of 55 and a maximum that all differ, so
        // swapped columns would show. Only the second sets the warning.
        score.timestamp = now - 2 * kHour;
        score.score = 40;
        db->insertSystemScore(score);
        score.timestamp = now - kHour;
        score.score = 70;
        score.warn = 1;
        db->insertSystemScore(score);

        // Subject type 1 goes with the machine itself, here "system", and 2 with an application.
        auto exception = [](const char* subject, int type, int64_t at) {
            lxappaware::ExceptionRecordModel e;
            e.subject = subject;
            e.subject_type = std::string(subject) == "system" ? 1 : 2;
            e.timestamp = at;
            e.exception_type = type;
            return e;
        };
        // One record for the machine and three for applications, one of them uncatalogued: it
        // counts in the total of 3 though it has no place in the catalogue.
        db->insertExceptionRecords({exception("system", 1, now - kHour), exception("editor", 2, now - kHour),
                                    exception("editor", 3, now - kHour), exception("uncatalogued", 1, now - kHour)});

        lxappaware::AppDiagnosticModel sample;
        sample.appid = "editor";
        sample.timestamp = now - kHour;
        // Three different values, so a mix-up of the columns is noticed.
        sample.cpu = 12;
        sample.memory = 34;
        sample.io = 56;
        db->insertAppRecords({sample});

        lxappaware::ProcRunModel run;
        run.appid = "editor";
        // The run lasts exactly one hour, which the CSV must give as 3600 seconds.
        run.create_time = now - 2 * kHour;
        run.end_time = now - kHour;
        db->saveProcRuns({run});

        // The names are chosen to cause trouble: one tries to close a script element, one starts
        // like a spreadsheet formula, and one holds a comma and quotes. The last two applications
        // have no usage, so they belong in the list of unused ones.
        home->writeCatalog(json{{"applications",
                                 {{{"id", "editor"}, {"displayName", "Editor"}},
                                  {{"id", "shell"}, {"displayName", "Shell </script><img src=x onerror=alert(1)>"}},
                                  {{"id", "sheet"}, {"displayName", "=HYPERLINK(\"x\")"}, {"version", "2.1"}},
                                  {{"id", "idle"}, {"displayName", "Idle, \"quoted\""}}}}}
                               .dump());
        // A cycle of 30 seconds turns 5 cycles into 150 seconds. "idle" is left out of the
        // threshold's AppID list, so the report must say its use is not recorded, while "sheet" is
        // watched and simply unused.
        home->writeEncryptedConfig(
            "<ApplicationAware><Sampling><Frequency>30</Frequency><Time>2</Time></Sampling>"
            "<Threshold AppID=\"editor,shell,sheet\"><CPU>80</CPU></Threshold><SystemPerf/></ApplicationAware>");
        home->writeFile("chart.js", kFakeChartJs);
        // Points the program at the file above, so the tests do not depend on an installed chart
        // library.
        lxtest::sys::setEnvironment("LXSUITE_CHART_JS", home->file("chart.js").c_str());
    }

    void TearDown() override {
        // The variable belongs to the process and would outlast the fixture, so it is undone here,
        // before the base class tears down.
        lxtest::sys::setEnvironment("LXSUITE_CHART_JS", nullptr);
        StorageTest::TearDown();
    }

    // The page of a run that must succeed.
    std::string page(std::vector<std::string> args = {}) {
        const std::string path = home->file("report.html");
        // Goes in front of the caller's arguments, which therefore add to a complete command.
        args.insert(args.begin(), {"report", "-o", path});
        auto run = lxtest::runLxsuite(args, 60);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Standard output holds the absolute path of the page and nothing else, so a script can
        // use it as it is.
        EXPECT_EQ(run.out, fs::absolute(path).string() + "\n");
        return home->readFile("report.html");
    }

    // CSV files as lines, by name.
    std::map<std::string, std::vector<std::string>> csv(std::vector<std::string> args = {}) {
        // Each file becomes a list of lines with the header first, so a file with two records has
        // three lines. A file that was not written reads as an empty list through the map's
        // operator[].
        const std::string folder = home->file("csv");
        args.insert(args.begin(), {"report", "--csv", folder});
        auto run = lxtest::runLxsuite(args, 60);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::map<std::string, std::vector<std::string>> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                // getline removes only the line feed, so a carriage return before it is dropped
                // here and the expected lines can do without it.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                files[entry.path().filename().string()].push_back(line);
            }
        }
        return files;
    }

    int64_t now = 0;
    int64_t today = 0;
    int64_t oldDay = 0;
};

TEST_F(ReportToolTest, PageGivesFiguresWithTheirUnits) {
    const std::string html = page();
    EXPECT_NE(html.find("<td id=\"period\">30 s per cycle (measuring window 2 s)</td>"), std::string::npos);
    // The last 30 days: five cycles of the editor, one of the shell; the day 40 days ago is out.
    EXPECT_NE(html.find("<td>Editor</td><td>editor</td><td class=\"n\">5</td><td>2 min 30 s</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>shell</td><td class=\"n\">1</td><td>30 s</td>"), std::string::npos);
    // (5 + 1) cycles of 30 seconds are 180 seconds, or 3 minutes.
    EXPECT_NE(html.find("<td>6 cycles = 3 min</td>"), std::string::npos);
    EXPECT_EQ(html.find("uncatalogued</td>"), std::string::npos);
    EXPECT_NE(html.find("lower is better"), std::string::npos);
    // The three numbers are the counts of types 1, 2 and 3, in that order.
    EXPECT_NE(html.find("<tr><td>machine</td><td class=\"n\">1</td><td class=\"n\">0</td><td class=\"n\">0</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<tr><td>Editor</td><td class=\"n\">0</td><td class=\"n\">1</td><td class=\"n\">1</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("<span id=\"app-exceptions\">3</span>"), std::string::npos);  // the uncatalogued one too
    // Number of scores, minimum, mean, maximum and warnings: (40 + 70) / 2 = 55.
    EXPECT_NE(html.find("<td class=\"n\">2</td><td class=\"n\">40</td><td class=\"n\">55</td><td class=\"n\">70</td>"
                        "<td class=\"n\">1</td>"),
              std::string::npos);
    for (const char* type : {"<em>processor</em> (type 1", "<em>memory</em> (type 2", "<em>input/output</em> (type 3"})
        EXPECT_NE(html.find(type), std::string::npos) << type;
    // Installed, not used: the watched one and the one whose use is not recorded.
    EXPECT_NE(html.find("<td>sheet</td><td>2.1</td><td></td><td></td><td>yes</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>idle</td><td></td><td></td><td></td><td>no: use not recorded</td>"), std::string::npos);
    // Self-contained: the library inlined, nothing fetched.
    EXPECT_NE(html.find(kFakeChartJs), std::string::npos);
    // The page must open without a network or files beside it, so no element may refer to an
    // outside script or style sheet.
    EXPECT_EQ(html.find("<script src"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
}

TEST_F(ReportToolTest, NamesCannotBreakOutOfThePage) {
    const std::string html = page();
    // In the visible text the name is escaped as HTML. The data for the charts needs its own
    // escaping, tested below, because entities are not decoded inside a script element.
    EXPECT_NE(html.find("Shell &lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    // Every "</script" closes one of the page's own script elements.
    EXPECT_EQ(countOf(html, "</script"), countOf(html, "<script"));
    const size_t data = html.find("<script type=\"application/json\" id=\"report-data\">");
    ASSERT_NE(data, std::string::npos);
    // Cuts out the text between the end of the opening tag and the first closing tag. If the
    // name's own "</script>" stood there unescaped, the cut would come too early and the parse
    // would fail.
    const size_t begin = html.find('>', data) + 1;
    const json parsed = json::parse(html.substr(begin, html.find("</script>", begin) - begin), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    // The parser gives back the original name, so the escaping protects the page without changing
    // what the charts show. Index 1 is the shell, second after the editor.
    EXPECT_EQ(parsed["topUsage"]["names"][1], "Shell </script><img src=x onerror=alert(1)>");
}

TEST_F(ReportToolTest, ChartLibraryCannotEndItsScriptEarly) {
    // Upper case, because HTML matches tag names without regard to case; an unescaped "<!--" can
    // also change where a browser sees the script end.
    home->writeFile("chart.js", "var a = '</SCRIPT><b>bold</b>'; var b = '<!--';\n");
    const std::string html = page();
    // In a JavaScript string "\/" is "/" and "\!" is "!", so the added backslashes leave the
    // values of both strings as they were.
    EXPECT_NE(html.find("var a = '<\\/SCRIPT><b>bold</b>'; var b = '<\\!--';"), std::string::npos);
    EXPECT_EQ(countOf(html, "</script"), countOf(html, "<script"));
}

TEST_F(ReportToolTest, CsvGivesOneFilePerKindOfRecord) {
    auto files = csv();
    using Lines = std::vector<std::string>;
    // The seconds are cycles times the period: 5 × 30 = 150. The shell's name has no comma or
    // quote, so it stands unquoted.
    EXPECT_EQ(files["usage.csv"], (Lines{"app_id,name,cycles,period_s,seconds", "editor,Editor,5,30,150",
                                         "shell,Shell </script><img src=x onerror=alert(1)>,1,30,30"}));
    const auto& perDay = files["usage_per_day.csv"];
    // The header, the editor on two days and the shell on one.
    ASSERT_EQ(perDay.size(), 4u);
    // Each day gets its own row, the older one first, with 3 × 30 = 90 seconds for yesterday.
    EXPECT_EQ(perDay[1], std::to_string(today - kDay) + "," + localDate(today - kDay) + ",editor,Editor,3,30,90");
    EXPECT_EQ(perDay[2], std::to_string(today) + "," + localDate(today) + ",editor,Editor,2,30,60");
    EXPECT_EQ(files["scores.csv"].size(), 3u);
    ASSERT_EQ(files["diagnostics.csv"].size(), 2u);
    EXPECT_NE(files["diagnostics.csv"][1].find(",12,34,56"), std::string::npos);
    EXPECT_EQ(files["runs.csv"].size(), 2u);
    EXPECT_NE(files["runs.csv"][1].find(",3600"), std::string::npos);
    // A name a spreadsheet would run is kept as text; quotes are doubled.
    const Lines& unused = files["not_used.csv"];
    // The last column tells whether use is recorded: 0 for "idle", which has no threshold, and 1
    // for "sheet".
    EXPECT_NE(std::find(unused.begin(), unused.end(), "idle,\"Idle, \"\"quoted\"\"\",,,,0"), unused.end());
    EXPECT_NE(std::find(unused.begin(), unused.end(), "sheet,\"'=HYPERLINK(\"\"x\"\")\",2.1,,,1"), unused.end());
    // Joined with line ends, so a pattern ending in a newline fixes the last column: a count of 1
    // cannot match the start of 10.
    const std::string exceptions = [&] {
        std::string all;
        for (const auto& line : files["exceptions.csv"]) all += line + "\n";
        return all;
    }();
    EXPECT_NE(exceptions.find(",system,1,processor,1\n"), std::string::npos) << exceptions;
    EXPECT_NE(exceptions.find(",editor,2,memory,1\n"), std::string::npos) << exceptions;
    EXPECT_NE(exceptions.find(",editor,3,input/output,1\n"), std::string::npos) << exceptions;
}

TEST_F(ReportToolTest, RangeSelectsTheDaysOfUsage) {
    // With the same day at both ends the range covers that day alone: 7 × 30 = 210 seconds, and
    // none of the later cycles.
    auto files = csv({"--from", localDate(oldDay), "--to", localDate(oldDay)});
    EXPECT_EQ(files["usage.csv"],
              (std::vector<std::string>{"app_id,name,cycles,period_s,seconds", "editor,Editor,7,30,210"}));
    EXPECT_EQ(files["scores.csv"].size(), 1u);  // the header only
    // A range of zero days holds not even today's cycles; the run still succeeds and the page says
    // there is nothing to list.
    const std::string html = page({"--days", "0"});
    EXPECT_NE(html.find("No catalogued application was used in the range."), std::string::npos);
}

TEST_F(ReportToolTest, RejectsMalformedRequests) {
    // An option that needs a value but comes last, such as "-o", is refused, as is an empty user
    // name.
    const std::vector<std::vector<std::string>> cases = {
        {"--days", "x"},
        {"--days", "1", "--from", "2024-03-10"},
        {"--to", "2024-03-10"},
        {"--from", "2024-02-30"},
        {"--bogus"},
        {"-o"},
        {"--csv"},
        {"extra"},
        {"--user", ""},
    };
    // Each case is copied, so "report" can be put in front without touching the table.
    for (auto args : cases) {
        args.insert(args.begin(), "report");
        auto run = lxtest::runLxsuite(args, 30);
        EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args) << ": " << run.out;
        EXPECT_NE(run.err.find("lxsuite: report:"), std::string::npos) << run.err;
    }
    auto help = lxtest::runLxsuite({"report", "--help"}, 30);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--csv DIR"), std::string::npos);
}

TEST_F(ReportToolTest, FailsClearlyWithoutChartJsOrHistory) {
    lxtest::sys::setEnvironment("LXSUITE_CHART_JS", home->file("no-such-chart.js").c_str());
    auto run = lxtest::runLxsuite({"report", "-o", home->file("report.html")}, 30);
    // The request is well formed, so the code is 1, not the 2 of a malformed one, and no partial
    // page may be left behind.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("install the Debian package libjs-chart.js"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(home->file("report.html")));
    // The numbers alone need no chart library.
    EXPECT_EQ(lxtest::runLxsuite({"report", "--csv", home->file("csv")}, 30).exitCode, 0);

    // The chart file is made available again, so that the missing history is the only reason left
    // for the next run to fail.
    lxtest::sys::setEnvironment("LXSUITE_CHART_JS", home->file("chart.js").c_str());
    run = lxtest::runLxsuite({"report", "--user", "nobody", "-o", home->file("report.html")}, 30);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no history for nobody"), std::string::npos) << run.err;
    // Asking for a report must not create a folder for an unknown user.
    EXPECT_FALSE(fs::exists(home->file("Documents/nobody")));
}

}  // namespace
