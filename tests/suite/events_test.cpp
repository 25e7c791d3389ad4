// The real liblxeventlog.so writing a temporary home's event log, read back
// with the real lxsuite program.
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <lxsuite/eventlog.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "event_log_file.h"
#include "suite_fixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

lxsuite::OpenInsertSessionFn openSessionExport() {
    static lxsuite::OpenInsertSessionFn open = [] {
        void* module = ::dlopen((lxtest::buildModuleDir() + "/liblxeventlog.so").c_str(), RTLD_NOW);
        return module ? reinterpret_cast<lxsuite::OpenInsertSessionFn>(::dlsym(module, "openInsertSession")) : nullptr;
    }();
    return open;
}

lxsuite::EventWords eventWords(int64_t time, int32_t level, const char* subject, const char* document) {
    return lxsuite::EventWords{
        0,        6, level, static_cast<uint32_t>(time), static_cast<uint32_t>(time >> 32), subject, "", 0, 0, 0, 0, 0,
        document, 5, 1};
}

int modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

class EventLog : public ::testing::Test {
protected:
    void SetUp() override {
        open = openSessionExport();
        ASSERT_NE(open, nullptr) << ::dlerror();
    }

    // A session held the way the plug-in holds it: one reference of its own.
    lxsuite::IInsertSession* session(const char* user) {
        lxsuite::IInsertSession* s = open(user);
        if (s) s->addRef();
        return s;
    }

    lxtest::SuiteHome home{"tester"};
    lxsuite::OpenInsertSessionFn open = nullptr;
};

TEST_F(EventLog, InsertedEventsAreListedByTheTool) {
    auto* s = session("alice");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->user(), "alice");
    const int64_t t1 = 1714557600123;  // above 2^32: both time words matter
    EXPECT_EQ(s->insert(eventWords(t1, 2, "editor", R"({"exception":1,"threshold":80,"value":93})")), 0);
    EXPECT_EQ(s->insert(eventWords(t1 + 1, 3, "system", "not { json")), 0);
    EXPECT_EQ(s->release(), 0);

    EXPECT_EQ(modeOf(home.file("Events")), 0700);
    EXPECT_EQ(modeOf(home.file("Events/alice.jsonl")), 0600);
    std::string text = home.readFile("Events/alice.jsonl");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

    auto run = lxtest::runLxsuite({"events", "--user", "alice", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json events = json::parse(run.out);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (json{{"time", t1},
                               {"level", 2},
                               {"subject", "editor"},
                               {"category", 6},
                               {"document", {{"exception", 1}, {"threshold", 80}, {"value", 93}}}}));
    EXPECT_EQ(events[1]["document"], "not { json");
    EXPECT_EQ(events[1]["time"], t1 + 1);

    auto table = lxtest::runLxsuite({"events", "--user", "alice"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_NE(table.out.find("SUBJECT"), std::string::npos);
    // The exception's fields as columns, with their units.
    EXPECT_NE(table.out.find("EXCEPTION  VALUE  THRESHOLD"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("  processor  93 %   80 %  "), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find("\"exception\""), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("\"not { json\""), std::string::npos) << table.out;
}

TEST_F(EventLog, ToolDefaultsToTheBoundUser) {
    auto* bound = session("tester");
    auto* other = session("bob");
    ASSERT_TRUE(bound && other);
    bound->insert(eventWords(1000, 2, "mine", "{}"));
    other->insert(eventWords(1000, 2, "bobs", "{}"));
    bound->release();
    other->release();

    auto run = lxtest::runLxsuite({"events", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json events = json::parse(run.out);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["subject"], "mine");

    auto empty = lxtest::runLxsuite({"events", "--user", "nobody-here", "--json"});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(json::parse(empty.out), json::array());
}

TEST_F(EventLog, UnsafeUserNamesGetNoSession) {
    const std::string names[] = {"",
                                 ".",
                                 "..",
                                 "a/b",
                                 "../escape",
                                 "/abs",
                                 "back\\slash",
                                 "tab\tname",
                                 "new\nline",
                                 std::string("del\x7f"),
                                 std::string(201, 'x')};
    for (const auto& name : names) {
        EXPECT_EQ(open(name.c_str()), nullptr) << name;
        EXPECT_FALSE(lxsuite::eventlog::isSafeUserName(name)) << name;
    }
    EXPECT_EQ(open(nullptr), nullptr);
    for (const auto& name : {std::string("../escape"), std::string("a/b"), std::string("..")}) {
        auto run = lxtest::runLxsuite({"events", "--user", name});
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_NE(run.err.find("not a valid user name"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(home.file("escape.jsonl")));
    // Odd but harmless names are fine.
    for (const char* name : {"Jean Dupont", "ünïcode", "-dash", "a.b", "...", "user@example.org"}) {
        auto* s = session(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->insert(eventWords(1, 1, "x", "{}")), 0);
        s->release();
        EXPECT_TRUE(fs::exists(home.file(std::string("Events/") + name + ".jsonl"))) << name;
    }
}

TEST_F(EventLog, ConcurrentInsertsKeepWholeLines) {
    auto* s = session("busy");
    ASSERT_NE(s, nullptr);
    const std::string bigDocument = json{{"padding", std::string(3000, 'p')}}.dump();
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            std::string subject = "writer-" + std::to_string(t);
            for (int i = 0; i < 100; ++i) s->insert(eventWords(i, t, subject.c_str(), bigDocument.c_str()));
        });
    }
    for (auto& w : writers) w.join();
    s->release();

    std::vector<json> events;
    std::string error;
    ASSERT_TRUE(lxsuite::eventlog::readEventLog("busy", events, error)) << error;
    EXPECT_EQ(events.size(), 800u);
    std::string text = home.readFile("Events/busy.jsonl");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 800);
}

TEST_F(EventLog, InvalidTextsAndTornLinesDoNotLoseTheLog) {
    auto* s = session("mixed");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->insert(eventWords(1, 1, "bad \xff subject", nullptr)), 0);
    s->release();
    // A line cut short by a crash, then a later good line.
    std::string text = home.readFile("Events/mixed.jsonl") + "{\"time\": 2, \"lev";
    home.writeFile("Events/mixed.jsonl", text + "\n" +
                                             R"({"time":3,"level":1,"subject":"after","category":6,"document":{}})"
                                             "\n");

    auto run = lxtest::runLxsuite({"events", "--user", "mixed", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json events = json::parse(run.out);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["subject"], "bad \xEF\xBF\xBD subject");
    EXPECT_TRUE(events[0]["document"].is_null());
    EXPECT_EQ(events[1]["subject"], "after");
}

std::string localDate(int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

TEST_F(EventLog, ToolTakesARangeAndALimit) {
    const int64_t day = 86'400'000;
    const int64_t now = static_cast<int64_t>(std::time(nullptr)) * 1000;
    auto* s = session("ranged");
    ASSERT_NE(s, nullptr);
    const int64_t times[] = {now - 10 * day, now - 3 * day, now - 2 * day, now - day / 2};
    for (int64_t t : times)
        s->insert(eventWords(t, 2, std::to_string(t).c_str(), R"({"exception":3,"value":612,"threshold":500})"));
    s->release();
    auto timesListed = [](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"events", "--user", "ranged", "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto run = lxtest::runLxsuite(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<int64_t> found;
        for (const auto& e : json::parse(run.out)) found.push_back(e["time"].get<int64_t>());
        return found;
    };
    using Times = std::vector<int64_t>;
    EXPECT_EQ(timesListed({}), (Times{times[0], times[1], times[2], times[3]}));
    EXPECT_EQ(timesListed({"--days", "1"}), (Times{times[3]}));
    EXPECT_EQ(timesListed({"--days", "5"}), (Times{times[1], times[2], times[3]}));
    EXPECT_EQ(timesListed({"--limit", "2"}), (Times{times[2], times[3]}));
    EXPECT_EQ(timesListed({"--days", "5", "--limit", "1"}), (Times{times[3]}));
    const std::string tenDaysAgo = localDate(times[0]);
    EXPECT_EQ(timesListed({"--from", tenDaysAgo, "--to", tenDaysAgo}), (Times{times[0]}));
    EXPECT_EQ(timesListed({"--from", localDate(times[1])}).front(), times[1]);

    auto table = lxtest::runLxsuite({"events", "--user", "ranged", "--limit", "1"});
    EXPECT_NE(table.out.find("  I/O        612 MiB  500 MiB"), std::string::npos) << table.out;
    auto none = lxtest::runLxsuite({"events", "--user", "ranged", "--from", "2001-01-01", "--to", "2001-01-02"});
    EXPECT_EQ(none.out, "no events for ranged in that range\n");
}

TEST(EventsTool, HelpAndBadArguments) {
    lxtest::SuiteHome home;
    auto help = lxtest::runLxsuite({"events", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: lxsuite events"), std::string::npos);
    for (const auto& args :
         {std::vector<std::string>{"events", "--bogus"}, std::vector<std::string>{"events", "--user"},
          std::vector<std::string>{"events", "--limit", "0"}, std::vector<std::string>{"events", "--limit", "many"},
          std::vector<std::string>{"events", "--to", "2024-01-01"},
          std::vector<std::string>{"events", "--days", "1", "--from", "2024-01-01"}}) {
        auto run = lxtest::runLxsuite(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
