// lxsuite report in a real browser: the host runs a few cycles while a busy
// catalogued program runs, the report of that history is rendered by
// headless Chromium, and what it drew is looked at.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "child_process.h"
#include "host_process.h"
#include "png_pixels.h"
#include "suite_fixture.h"
#include "suite_fixture_system.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kChartJs = "/usr/share/javascript/chart.js/chart.min.js";

// Every limit of the busy program is 0, so each of its cycles records all
// three exception types; the machine's processor and input/output too.
const char* const kConfig =
    "<ApplicationAware><Sampling><Frequency>2</Frequency><Time>1</Time></Sampling>"
    "<Threshold AppID=\"busytool,neverused\"><CPU Level=\"2\">0</CPU><Memory Level=\"2\">0</Memory>"
    "<IO Level=\"2\">0</IO></Threshold>"
    "<SystemPerf><CPU Level=\"3\">0</CPU><Memory Level=\"3\">101</Memory><IO Level=\"3\">0</IO>"
    "<TieredScore><Score IO=\"1000\">100</Score><Score IO=\"0\">0</Score></TieredScore></SystemPerf>"
    "</ApplicationAware>";

// Collects script errors from the first script on, and at the end counts
// the painted pixels of every canvas into <pre id="probe">.
const char* const kProbeHead =
    "<script>window.probeErrors = []; window.addEventListener('error', function (e) {"
    " window.probeErrors.push(String(e.message)); });</script>";
const char* const kProbeTail =
    "<script>(function () { var result = {errors: window.probeErrors, canvases: {}};"
    " document.querySelectorAll('canvas').forEach(function (c) {"
    "  var pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, painted = 0;"
    "  for (var i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) painted++;"
    "  result.canvases[c.id] = painted; });"
    " var pre = document.createElement('pre'); pre.id = 'probe'; pre.textContent = JSON.stringify(result);"
    " document.body.appendChild(pre); })();</script>";

std::string chromiumPath() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string unescapeHtmlText(std::string text) {
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

std::string durationText(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    return std::to_string(seconds / 60) + " min" + (seconds % 60 ? " " + std::to_string(seconds % 60) + " s" : "");
}

class ReportBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        chromium = chromiumPath();
        if (chromium.empty()) GTEST_SKIP() << "chromium is not installed";
        if (::access(kChartJs, R_OK) != 0) GTEST_SKIP() << "libjs-chart.js is not installed";
        lxtest::sys::setEnvironment("LXSUITE_CHART_JS", nullptr);  // the installed library, whatever the caller set
        home.writeEncryptedConfig(kConfig);
        fs::create_directories(home.file("apps/busy"));
        fs::copy_file("/usr/bin/yes", home.file("apps/busy/busytool"));
        busyPath = fs::canonical(home.file("apps/busy/busytool")).string();
        home.writeCatalog(json{{"applications",
                                {{{"id", "busytool"},
                                  {"displayName", "Busy & <Tool>"},
                                  {"installLocation", fs::path(busyPath).parent_path().string()},
                                  {"executables", {busyPath}}},
                                 {{"id", "neverused"}, {"displayName", "Never Used"}, {"version", "1.0"}}}}}
                              .dump());
    }

    json queryJson(const std::vector<std::string>& args) {
        std::vector<std::string> full{"query"};
        full.insert(full.end(), args.begin(), args.end());
        full.push_back("--json");
        auto run = lxtest::runLxsuite(full, 30);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return json::parse(run.out, nullptr, false);
    }

    // Headless Chromium on a page from disk, with a profile of its own.
    lxtest::ToolRun browse(const std::vector<std::string>& what, const std::string& page) {
        std::vector<std::string> args{"--headless",
                                      "--no-sandbox",  // needed as root, harmless otherwise
                                      "--disable-gpu",
                                      "--disable-dev-shm-usage",  // a container's /dev/shm is small
                                      "--no-first-run",
                                      "--user-data-dir=" + home.file("chromium-profile"),
                                      "--virtual-time-budget=10000"};
        args.insert(args.end(), what.begin(), what.end());
        args.push_back("file://" + page);
        return lxtest::runProgram(chromium, args, 90);
    }

    lxtest::SuiteHome home{"tester"};
    std::string chromium;
    std::string busyPath;
};

TEST_F(ReportBrowserTest, RealHistoryRendersWithEveryChartDrawn) {
    {
        lxtest::ChildProcess busy({"/bin/sh", "-c", "exec '" + busyPath + "' > /dev/null"});
        ASSERT_GT(busy.pid(), 0);
        lxtest::HostProcess host(home.file("tray.out"));
        ASSERT_TRUE(host.waitForSocket(home.file("lxtray.sock"))) << host.output();
        // A few cycles of 2 s; the limit only guards against a host that never samples.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        int64_t cycles = 0;
        while (cycles < 3 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // The query reads only a history that exists: the monitor makes it.
            if (!fs::exists(home.file("Documents/tester/appaware/appaware.dat"))) continue;
            const json usage = queryJson({"usage-of", "busytool"});
            cycles = usage.is_object() ? usage.value("duration", 0) : 0;
        }
        ASSERT_GE(cycles, 3) << host.output() << home.logText().substr(0, 4000);
        EXPECT_EQ(host.stop(SIGTERM), 0);
    }
    const int64_t cycles = queryJson({"usage-of", "busytool"})["duration"];
    const int64_t appExceptions = queryJson({"app-exceptions", "--days", "1"})["count"];
    ASSERT_GT(appExceptions, 0);  // every limit of the program is 0

    const std::string report = home.file("report.html");
    auto run = lxtest::runLxsuite({"report", "--days", "1", "-o", report}, 60);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The same page with the test's probe around the report's own scripts.
    std::string probed = readAll(report);
    const size_t head = probed.find("<meta charset=\"utf-8\">");
    ASSERT_NE(head, std::string::npos);
    probed.insert(head + std::strlen("<meta charset=\"utf-8\">"), kProbeHead);
    probed.insert(probed.rfind("</body>"), kProbeTail);
    const std::string probePage = home.file("probed.html");
    home.writeFile("probed.html", probed);

    const auto dom = browse({"--dump-dom"}, probePage);
    ASSERT_EQ(dom.exitCode, 0) << dom.err.substr(0, 4000);
    const size_t probeAt = dom.out.find("<pre id=\"probe\">");
    ASSERT_NE(probeAt, std::string::npos) << dom.out.substr(0, 2000);
    const size_t probeBegin = probeAt + std::strlen("<pre id=\"probe\">");
    const json probe = json::parse(
        unescapeHtmlText(dom.out.substr(probeBegin, dom.out.find("</pre>", probeBegin) - probeBegin)), nullptr, false);
    ASSERT_TRUE(probe.is_object()) << dom.out.substr(probeBegin, 2000);
    EXPECT_EQ(probe["errors"], json::array());
    const std::vector<std::string> charts = {"chart-score",
                                             "chart-usage",
                                             "chart-top-usage",
                                             "chart-top-exceptions",
                                             "chart-system-exceptions",
                                             "chart-app-0-exceptions",
                                             "chart-app-0-samples"};
    EXPECT_EQ(probe["canvases"].size(), charts.size()) << probe.dump();
    for (const auto& id : charts) EXPECT_GT(probe["canvases"].value(id, 0), 500) << id << ": " << probe.dump();
    EXPECT_NE(dom.out.find("data-charts-drawn=\"" + std::to_string(charts.size()) + "\""), std::string::npos);
    EXPECT_NE(dom.out.find("<div id=\"script-error\" hidden=\"\"></div>"), std::string::npos);

    // The figures of that history, with their units.
    EXPECT_NE(dom.out.find("<td id=\"period\">2 s per cycle (measuring window 1 s)</td>"), std::string::npos);
    EXPECT_NE(dom.out.find("<td>Busy &amp; &lt;Tool&gt;</td><td>busytool</td><td class=\"n\">" +
                           std::to_string(cycles) + "</td><td>" + durationText(cycles * 2) + "</td>"),
              std::string::npos)
        << dom.out.substr(0, 6000);
    EXPECT_NE(dom.out.find("<span id=\"app-exceptions\">" + std::to_string(appExceptions) + "</span>"),
              std::string::npos);
    EXPECT_NE(dom.out.find("<td>Never Used</td><td>neverused</td><td>1.0</td>"), std::string::npos);

    // What a person sees: the real page, not the probed one.
    const std::string shot = home.file("report.png");
    const auto screenshot = browse({"--window-size=1280,2400", "--screenshot=" + shot}, report);
    ASSERT_EQ(screenshot.exitCode, 0) << screenshot.err.substr(0, 4000);
    std::string error;
    const auto image = lxtest::decodePng(readAll(shot), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 1280u);
    std::map<uint32_t, size_t> colours;
    for (uint32_t pixel : image->rgba) ++colours[pixel];
    size_t background = 0;
    for (const auto& [colour, count] : colours) background = std::max(background, count);
    // Text, tables and charts: many colours, and a good part of the page not background.
    EXPECT_GT(colours.size(), 50u);
    EXPECT_GT(image->rgba.size() - background, image->rgba.size() / 50);
}

}  // namespace
