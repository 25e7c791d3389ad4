// The real liblxeventlog.so writing a temporary home's event log, read back
// with the real lxsuite program.
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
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
    EXPECT_NE(table.out.find(R"({"exception":1,"threshold":80,"value":93})"), std::string::npos) << table.out;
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

TEST(EventsTool, HelpAndBadArguments) {
    lxtest::SuiteHome home;
    auto help = lxtest::runLxsuite({"events", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: lxsuite events"), std::string::npos);
    for (const auto& args :
         {std::vector<std::string>{"events", "--bogus"}, std::vector<std::string>{"events", "--user"}}) {
        auto run = lxtest::runLxsuite(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_FALSE(run.err.empty());
    }
}

}  // namespace
