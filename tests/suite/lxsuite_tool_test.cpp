// The lxsuite tool's own commands: init, config, set and get.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "catalog_tool_run.h"
#include "common/crypto.h"
#include "suite_fixture.h"

namespace {

// Only the permission bits are returned, so results compare directly with octal constants such as
// 0700. When stat fails the result is 0, so a path that does not exist fails the mode checks below
// instead of passing them.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// LXSUITE_HOME pointed at a folder that does not exist yet.
class FreshHome {
public:
    // outer_ provides the existing folder and path_ names a child of it that is not created here,
    // so init has to make it. The last argument of setenv, 1, replaces a value the variable
    // already has.
    FreshHome() : path_(outer_.file("home")) { ::setenv("LXSUITE_HOME", path_.c_str(), 1); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    std::string read(const std::string& relative) const { return outer_.readFile("home/" + relative); }

private:
    // Declared before path_ because members are initialised in declaration order and path_ is
    // computed from outer_. Being destroyed last, it also outlives every use of the path.
    lxtest::SuiteHome outer_;  // restores the environment and removes everything
    std::string path_;
};

TEST(LxsuiteInit, SetsUpAHomeAndKeepsWhatIsThere) {
    FreshHome home;
    auto run = lxtest::runLxsuite({"init"}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Owner access only. The mode is compared whole, so an extra group or other bit fails as much
    // as a missing owner bit.
    EXPECT_EQ(modeOf(home.path()), 0700u);
    for (const char* folder : {"Config", "Logs", "Documents", "Events"})
        EXPECT_TRUE(std::filesystem::is_directory(home.file(folder))) << folder;
    const std::string seed = home.read("Config/seed");
    EXPECT_EQ(seed.size(), 64u);
    // find_first_not_of gives npos only when every character is in the set, so together with the
    // length this pins the seed to 64 lower-case hex digits.
    EXPECT_EQ(seed.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(modeOf(home.file("Config/seed")), 0600u);
    // The match is exact: two characters, with no newline after them.
    EXPECT_EQ(home.read("Config/settings.json"), "{}");

    const auto account = nlohmann::json::parse(home.read("Config/account.json"));
    EXPECT_EQ(account["bound"], true);
    EXPECT_EQ(account["boundUser"], account["user"]);
    const std::string deviceId = account["deviceId"];
    EXPECT_EQ(deviceId.size(), 36u);

    // Sealed with the seed: unreadable as it is, the default document inside.
    const std::string sealed = home.read("Config/appaware.xml");
    EXPECT_EQ(sealed.find("ApplicationAware"), std::string::npos);
    // ASSERT rather than EXPECT on the result, because the lines below dereference it.
    const auto plain = lxsuite::decryptWithSeed(sealed, seed);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->find("<Sampling><Frequency>60</Frequency><Time>1</Time></Sampling>"), std::string::npos);
    EXPECT_NE(plain->find("<Score IO=\"0\">0</Score>"), std::string::npos);
    run = lxtest::runLxsuite({"config", "show"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The output must equal the decrypted text exactly, with nothing added. Compare the next test,
    // where a document without a final newline is shown with one appended.
    EXPECT_EQ(run.out, *plain);

    // A second init changes none of it.
    ASSERT_EQ(lxtest::runLxsuite({"init"}, 120).exitCode, 0);
    EXPECT_EQ(home.read("Config/seed"), seed);
    EXPECT_EQ(nlohmann::json::parse(home.read("Config/account.json"))["deviceId"], deviceId);
    // The sealed bytes are compared, not the decrypted text, so this asks for the very same file
    // and not just an equivalent document.
    EXPECT_EQ(home.read("Config/appaware.xml"), sealed);
}

TEST(LxsuiteConfig, EncryptsWithTheHomeSeedAndShowsIt) {
    lxtest::SuiteHome home;
    home.writeFile("mine.xml",
                   "<ApplicationAware><Sampling><Frequency>30</Frequency></Sampling><SystemPerf/></ApplicationAware>");

    auto run = lxtest::runLxsuite({"config", "encrypt", home.file("mine.xml")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An empty result compares unequal to any string, so a failed decryption shows up here as an
    // ordinary mismatch and needs no separate check.
    EXPECT_EQ(lxsuite::decryptWithSeed(home.readFile("Config/appaware.xml"), home.readFile("Config/seed")),
              home.readFile("mine.xml"));
    run = lxtest::runLxsuite({"config", "show"});
    // The file has no newline at its end; show adds one.
    EXPECT_EQ(run.out, home.readFile("mine.xml") + "\n");

    // With -o the sealed copy goes to the named file, but the key is still the seed of this home,
    // as the decryption below proves.
    run = lxtest::runLxsuite({"config", "encrypt", home.file("mine.xml"), "-o", home.file("out.bin")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lxsuite::decryptWithSeed(home.readFile("out.bin"), home.readFile("Config/seed")),
              home.readFile("mine.xml"));

    // Three usage errors and one file that does not exist. They do not share an exit code (a usage
    // error is 2, an unreadable file 1), so the loop asks only for a non-zero one.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"config"}, {"config", "encrypt"}, {"config", "frob"}, {"config", "encrypt", home.file("none.xml")}}) {
        run = lxtest::runLxsuite(wrong);
        EXPECT_NE(run.exitCode, 0) << wrong.back();
        // rfind with position 0 can match only at the start, so comparing it with 0 is a
        // starts-with test. The same idiom is used throughout these tests.
        EXPECT_EQ(run.err.rfind("lxsuite: config", 0), 0u) << run.err;
        // The first newline must also be the last character, which means exactly one complete
        // line. An empty string would satisfy this as well, since npos equals 0 - 1 in size_t, so
        // the prefix check above has to stay beside it.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    // Text that was never sealed must make show fail without printing any part of it to standard
    // output.
    home.writeFile("Config/appaware.xml", "tampered");
    run = lxtest::runLxsuite({"config", "show"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty());
}

// What the plug-in would not load is never sealed; check only looks.
TEST(LxsuiteConfig, RefusesWhatWouldNotLoadAndChecksWithoutSealing) {
    lxtest::SuiteHome home;
    home.writeEncryptedConfig("<ApplicationAware><SystemPerf/></ApplicationAware>");
    // The reference for both comparisons below: neither the refused files nor the successful check
    // may alter the sealed configuration.
    const std::string sealed = home.readFile("Config/appaware.xml");
    home.writeFile("good.xml", "<ApplicationAware><Threshold AppID=\"editor,shell\"/><SystemPerf/></ApplicationAware>");
    struct Case {
        std::string file;
        std::string contents;
        std::string reason;
    };
    // Each reason is a fragment looked for anywhere in the error line. For the malformed document
    // it stops after the colon, leaving the parser's own wording free to vary.
    const Case refused[] = {
        {"root.xml", "<Config><SystemPerf/></Config>", "would not load: the root element is <Config>"},
        {"broken.xml", "<ApplicationAware><SystemPerf/>", "would not load: not well-formed XML: "},
        {"nomachine.xml", "<ApplicationAware/>", "would not load: no <SystemPerf>"},
        {"missing.xml", "", "missing.xml"},
    };
    for (const Case& c : refused) {
        // Empty contents mean the file is not created, so the missing.xml row tests a path that
        // does not exist rather than an empty document.
        if (!c.contents.empty()) home.writeFile(c.file, c.contents);
        // Both commands must refuse the same files for the same reason; only the command name in
        // the prefix differs.
        for (const char* command : {"encrypt", "check"}) {
            const auto run = lxtest::runLxsuite({"config", command, home.file(c.file)});
            EXPECT_EQ(run.exitCode, 1) << c.file << " " << command;
            EXPECT_EQ(run.err.rfind(std::string("lxsuite: config ") + command + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        }
    }
    // Four files through two commands make eight refused runs, and the sealed file must have
    // survived them all.
    EXPECT_EQ(home.readFile("Config/appaware.xml"), sealed);

    auto run = lxtest::runLxsuite({"config", "check", home.file("good.xml")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The count comes from the AppID list: "editor,shell" holds two ids. SystemPerf is not counted
    // as an application.
    EXPECT_EQ(run.out, home.file("good.xml") + ": loads; watches 2 applications\n");
    EXPECT_EQ(home.readFile("Config/appaware.xml"), sealed);
}

TEST(LxsuiteConfig, WatchCatalogWatchesEveryCataloguedApplication) {
    lxtest::SuiteHome home;
    const std::string before =
        "<ApplicationAware><Threshold AppID=\"gone,editor\"><CPU Level=\"1\">70</CPU></Threshold>"
        "<Threshold AppID=\"shell\"><CPU Level=\"3\">99</CPU></Threshold><SystemPerf/></ApplicationAware>";
    home.writeEncryptedConfig(before);
    auto run = lxtest::runLxsuite({"config", "watch-catalog"});
    // No catalog has been written yet. The command must fail and name the scan that would produce
    // one.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("lxsuite catalog scan"), std::string::npos) << run.err;

    // Three ids are watched so far: gone, editor and shell. The catalog adds viewer and player and
    // lacks gone, so 3 + 2 - 1 gives the 4 applications, 2 added and 1 removed, expected below.
    home.writeCatalog(R"({"applications":[{"id":"editor"},{"id":"shell"},{"id":"viewer"},{"id":"player"}]})");
    run = lxtest::runLxsuite({"config", "watch-catalog"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the start of the output is fixed; further lines may follow the summary.
    EXPECT_EQ(
        run.out.rfind(
            "watching 4 applications (2 added, 1 removed); written " + home.file("Config/appaware.xml") + "\n", 0),
        0u)
        << run.out;
    const auto plain = lxsuite::decryptWithSeed(home.readFile("Config/appaware.xml"), home.readFile("Config/seed"));
    ASSERT_TRUE(plain);
    // The dropped id leaves its list and the new ones join the first Threshold in catalog order,
    // taking on its CPU limit of 70. The element is edited in place and not rebuilt.
    EXPECT_NE(plain->find("<Threshold AppID=\"editor,viewer,player\"><CPU Level=\"1\">70</CPU></Threshold>"),
              std::string::npos)
        << *plain;
    // A Threshold whose ids are all still catalogued keeps its own limit and gains no ids.
    EXPECT_NE(plain->find("<Threshold AppID=\"shell\"><CPU Level=\"3\">99</CPU></Threshold>"), std::string::npos)
        << *plain;

    // Here the home's own configuration is at fault, so the message says "does not load", while a
    // candidate file given to encrypt or check gets "would not load".
    home.writeEncryptedConfig("<ApplicationAware>");
    run = lxtest::runLxsuite({"config", "watch-catalog"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("does not load: not well-formed XML"), std::string::npos) << run.err;
}

TEST(LxsuiteSettings, SetGetAndTheHiddenToken) {
    lxtest::SuiteHome home;
    ASSERT_EQ(lxtest::runLxsuite({"set", "colour", "blue"}).exitCode, 0);
    EXPECT_EQ(lxtest::runLxsuite({"get", "colour"}).out, "blue\n");

    auto run = lxtest::runLxsuite({"get", "absent"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole of standard error is compared, so the message must be this one line and nothing
    // else.
    EXPECT_EQ(run.err, "lxsuite: get: no setting absent\n");

    const std::string secret = "s3cr3t-t0ken-value";
    // Stored through the fixture, so the value reaches the file without passing through the set
    // command that this test is not about.
    home.setSetting("logined_user_info", R"({"token":")" + secret + R"(","user":"bob"})");
    run = lxtest::runLxsuite({"get", "logined_user_info"});
    EXPECT_EQ(run.exitCode, 0);
    // The secret is searched for in the raw output, which also catches it in a place the parsed
    // fields would not reveal.
    EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
    const auto shown = nlohmann::json::parse(run.out);
    // Hiding the token must leave valid JSON with the other fields readable.
    EXPECT_EQ(shown["user"], "bob");
    EXPECT_NE(shown["token"], secret);

    home.setSetting("logined_user_info", "token=" + secret);  // not JSON: shown not at all
    run = lxtest::runLxsuite({"get", "logined_user_info"});
    EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
}

// A setting the suite reads takes only what it can use; a refused value
// changes nothing.
TEST(LxsuiteSettings, KnownKeysAreValidated) {
    lxtest::SuiteHome home;
    struct Case {
        std::string key;
        std::string value;
        // True expects exit 0 and the value stored; false expects exit 2 and an untouched settings
        // file.
        bool taken;
    };
    // All cases share one home and run in order, so most refused values meet a good one already
    // stored: "yes" and "TRUE" must leave the earlier "false" standing. The timeouts refuse zero,
    // negatives, a unit suffix and a number too large for 64 bits, and a key the suite does not
    // know takes any text.
    const Case cases[] = {
        {"cloud_log_enabled", "true", true},
        {"cloud_log_enabled", "false", true},
        {"cloud_log_enabled", "yes", false},
        {"cloud_log_enabled", "TRUE", false},
        {"http_timeout_ms", "2500", true},
        {"http_timeout_ms", "0", false},
        {"http_timeout_ms", "-5", false},
        {"http_timeout_ms", "10s", false},
        {"http_connect_timeout_ms", "99999999999999999999", false},
        {"log_level", "error", true},
        {"log_level", "debug", false},
        {"server_base_address", "https://example.org", true},
        {"server_base_address", "example.org", false},
        {"logined_user_info", R"({"token":"x"})", true},
        {"logined_user_info", "token=x", false},
        {"colour", "anything", true},
    };
    for (const Case& c : cases) {
        // Taken once for both forms below. That works because a refused value leaves the file as
        // it was, so the second form starts from the same contents.
        const std::string before = home.readFile("Config/settings.json");
        for (const char* form : {"top", "settings"}) {
            std::vector<std::string> args = {"set", c.key, c.value};
            // Turns "set KEY VALUE" into "settings set KEY VALUE"; the two spellings must behave
            // alike.
            if (std::string(form) == "settings") args.insert(args.begin(), "settings");
            const auto run = lxtest::runLxsuite(args);
            EXPECT_EQ(run.exitCode, c.taken ? 0 : 2) << c.key << "=" << c.value << ": " << run.err;
            if (!c.taken) {
                EXPECT_NE(run.err.find(c.key + " takes "), std::string::npos) << run.err;
                EXPECT_EQ(home.readFile("Config/settings.json"), before);
            }
        }
        if (c.taken) {
            // The comparison is with a string, so 2500 and true must be stored as JSON strings; a
            // JSON number or boolean would compare unequal.
            EXPECT_EQ(nlohmann::json::parse(home.readFile("Config/settings.json"))[c.key], c.value);
        }
    }
    // An unknown key is stored all the same, and the notice goes to standard output because this
    // is no error.
    EXPECT_NE(lxtest::runLxsuite({"set", "colour", "x"}).out.find("the suite reads no setting colour"),
              std::string::npos);
}

TEST(LxsuiteSettings, ListsEveryKnownKeyAndUnsets) {
    lxtest::SuiteHome home;
    const std::string secret = "s3cr3t-t0ken-value";
    home.setSetting("logined_user_info", R"({"token":")" + secret + R"("})");
    home.setSetting("http_timeout_ms", "1234");
    home.setSetting("colour", "blue");
    auto run = lxtest::runLxsuite({"settings"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Known keys are listed whether or not they have a value; most of these were not set above.
    // The two leading spaces and the " = " make sure that the key is an entry of its own and not
    // part of some other text.
    for (const char* key : {"server_base_address", "cloud_log_enabled", "http_connect_timeout_ms", "http_timeout_ms",
                            "log_level", "logined_user_info", "LXSUITE_LOCK_DIR"})
        EXPECT_NE(run.out.find(std::string("  ") + key + " = "), std::string::npos) << key << "\n" << run.out;
    EXPECT_NE(run.out.find("http_timeout_ms = 1234\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("default 30000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cloud_log_enabled = (not set)\n"), std::string::npos) << run.out;
    // The heading and the entry are matched as one string, so colour must come directly under it
    // and not among the known keys.
    EXPECT_NE(run.out.find("Not read by the suite:\n  colour = blue\n"), std::string::npos) << run.out;
    // This default depends on the home in use, so the expected text is built from its path.
    EXPECT_NE(run.out.find("default " + home.path() + "/Locks"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
    // A bare "settings" is the same as "settings list", byte for byte.
    EXPECT_EQ(lxtest::runLxsuite({"settings", "list"}).out, run.out);

    run = lxtest::runLxsuite({"unset", "http_timeout_ms"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // For a known key the reply also gives the value that takes over.
    EXPECT_EQ(run.out, "unset http_timeout_ms; the default applies: 30000\n");
    EXPECT_FALSE(nlohmann::json::parse(home.readFile("Config/settings.json")).contains("http_timeout_ms"));
    EXPECT_EQ(lxtest::runLxsuite({"settings", "unset", "colour"}).exitCode, 0);
    // The key went away in the run just above. Unsetting it again is reported but still exits 0,
    // so unset can be repeated.
    run = lxtest::runLxsuite({"unset", "colour"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "no setting colour\n");
    // Three settings were stored and two removed.
    EXPECT_EQ(nlohmann::json::parse(home.readFile("Config/settings.json")).size(), 1u);  // the login
}

// The commands a help text lists under "Commands:", by name.
std::vector<std::string> listedCommands(const std::string& help) {
    std::vector<std::string> names;
    std::istringstream lines(help);
    bool inList = false;
    // The list runs from the heading to the next empty line. Within it only lines indented by
    // exactly two spaces name a command; deeper ones are taken as continued descriptions and
    // skipped.
    for (std::string line; std::getline(lines, line);) {
        if (line == "Commands:") {
            inList = true;
        } else if (line.empty()) {
            inList = false;
        } else if (inList && line.rfind("  ", 0) == 0 && line[2] != ' ') {
            // The name ends at the first space after the indent. For "  config  text" that space
            // is at 8, and 8 - 2 gives the six letters of "config". Without a space, substr simply
            // runs to the end of the line.
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// Every command the help names has help of its own, down to the last level,
// each starting with its usage line.
TEST(LxsuiteCommandLine, EveryListedCommandHasHelp) {
    lxtest::SuiteHome home;
    // Paths of command words still to visit, beginning with one empty path that stands for the
    // tool itself. Taking from the back makes the walk depth first.
    std::vector<std::vector<std::string>> pending = {{}};
    size_t seen = 0;
    while (!pending.empty()) {
        std::vector<std::string> path = pending.back();
        pending.pop_back();
        auto args = path;
        args.push_back("--help");
        const auto run = lxtest::runLxsuite(args);
        std::string usage = "Usage: lxsuite";
        for (const auto& word : path) usage += " " + word;
        ASSERT_EQ(run.exitCode, 0) << usage << ": " << run.err;
        // The root's usage line must go on after the tool name, hence the extra space; for a
        // command the path alone is enough.
        EXPECT_EQ(run.out.rfind(usage + (path.empty() ? " " : ""), 0), 0u) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
        // Each name found is queued below the current path, so "config" leads to "config encrypt".
        // A command whose help lists nothing adds no work, which is how the walk ends.
        for (const auto& name : listedCommands(run.out)) {
            auto deeper = path;
            deeper.push_back(name);
            pending.push_back(deeper);
        }
        ++seen;
    }
    // The root, its groups and their commands: the walk went deeper than one level.
    EXPECT_GT(seen, 20u);
}

TEST(LxsuiteCommandLine, VersionIsTheProjects) {
    const auto run = lxtest::runLxsuite({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The version macro is a string from the build, so this expectation moves with the project's
    // version.
    EXPECT_EQ(run.out, std::string("lxsuite ") + LXTEST_PROJECT_VERSION + "\n");
}

// A usage error is exit 2 and one line naming the command and its help;
// nothing is done and nothing goes to standard output.
TEST(LxsuiteCommandLine, UsageErrorsAreOneLineAndExitTwo) {
    lxtest::SuiteHome home;
    // Compared again after all the cases, to show that the rejected set commands wrote nothing.
    const std::string settings = home.readFile("Config/settings.json");
    struct Case {
        std::vector<std::string> args;
        std::string start;  // of the error line
        std::string hint;   // the help it points at
    };
    // For a nested command the error names only the group, as in "lxsuite: config:", while the
    // hint gives the full command. Where start ends at a colon, the wording after it is left open.
    const Case cases[] = {
        {{}, "lxsuite: a command is required", "lxsuite --help"},
        {{"frobnicate"}, "lxsuite: unknown command 'frobnicate'", "lxsuite --help"},
        {{"--frobnicate"}, "lxsuite: ", "lxsuite --help"},
        {{"config"}, "lxsuite: config: a command is required", "lxsuite config --help"},
        {{"config", "seal"}, "lxsuite: config: unknown command 'seal'", "lxsuite config --help"},
        {{"config", "encrypt"}, "lxsuite: config: FILE is required", "lxsuite config encrypt --help"},
        {{"config", "encrypt", "a.xml", "-o"}, "lxsuite: config: ", "lxsuite config encrypt --help"},
        {{"bind", "a", "b"}, "lxsuite: bind: ", "lxsuite bind --help"},
        {{"set", "colour"}, "lxsuite: set: VALUE is required", "lxsuite set --help"},
        {{"set", "", "blue"}, "lxsuite: set: ", "lxsuite set --help"},
        {{"query", "scores", "--days"}, "lxsuite: query: ", "lxsuite query scores --help"},
        {{"query", "usage-of", "editor", "--days", "3"},
         "lxsuite: query: usage-of takes no range option",
         "lxsuite query usage-of --help"},
        {{"events", "--user"}, "lxsuite: events: ", "lxsuite events --help"},
    };
    for (const Case& c : cases) {
        const auto run = lxtest::runLxsuite(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.exitCode, 2) << what << ": " << run.err;
        EXPECT_EQ(run.err.rfind(c.start, 0), 0u) << what << ": " << run.err;
        // The closing bracket and newline are part of the match, so the hint must end its line and
        // cannot be a longer command's help.
        EXPECT_NE(run.err.find("(see " + c.hint + ")\n"), std::string::npos) << what << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << what << ": " << run.out;
    }
    EXPECT_EQ(home.readFile("Config/settings.json"), settings);
}

}  // namespace
