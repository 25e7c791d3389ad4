// The bash completion of lxsuite, run by a real bash: what it offers for a
// command line, and that it knows every command the tool's help names.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "catalog_tool_run.h"
#include "suite_fixture.h"

namespace {

// The candidates for the last word of `words`, one a line.
std::string complete(const std::vector<std::string>& words) {
    // The word "bash" becomes $0 and the completion file $1. After the shift the remaining
    // arguments are the command line, and COMP_CWORD is the index of its last word: three words
    // give 2. The size check keeps an empty result empty, since printf would otherwise print one
    // blank line.
    std::vector<std::string> args = {"-c",
                                     "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _lxsuite; "
                                     "[ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\\n' \"${COMPREPLY[@]}\"",
                                     "bash", LXTEST_COMPLETION_FILE};
    args.insert(args.end(), words.begin(), words.end());
    const auto run = lxtest::runProgram("/bin/bash", args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Bash may complain and still exit with 0, so anything on standard error fails the test too.
    EXPECT_EQ(run.err, "");
    return run.out;
}

TEST(LxsuiteCompletion, OffersWhatEachPlaceTakes) {
    lxtest::SuiteHome home;
    // Gives the file completions a single match, so their result can be compared exactly.
    home.writeFile("conf.xml", "<ApplicationAware/>");
    const struct {
        std::vector<std::string> words;
        std::string offered;
    } cases[] = {
        {{"lxsuite", "se"}, "settings\nset\nservice\n"},
        {{"lxsuite", "--v"}, "--version\n"},
        {{"lxsuite", "service", ""}, "install\nuninstall\nstatus\n--help\n"},
        {{"lxsuite", "service", "install", ""}, ""},
        {{"lxsuite", "query", "top-"}, "top-usage\ntop-exceptions\n"},
        {{"lxsuite", "query", "scores", "--d"}, "--days\n"},
        {{"lxsuite", "query", "runs", "--user", ""}, ""},
        {{"lxsuite", "config", ""}, "encrypt\ncheck\nshow\nwatch-catalog\n"},
        {{"lxsuite", "config", "check", home.file("con")}, home.file("conf.xml") + "\n"},
        {{"lxsuite", "config", "encrypt", home.file("con")}, home.file("conf.xml") + "\n"},
        {{"lxsuite", "config", "encrypt", "x", "-o", home.file("conf.")}, home.file("conf.xml") + "\n"},
        {{"lxsuite", "set", "log_level", ""}, "info\nerror\n"},
        {{"lxsuite", "set", "cloud_log_enabled", "t"}, "true\n"},
        {{"lxsuite", "get", "logined"}, "logined_user_info\n"},
        {{"lxsuite", "unset", "http_t"}, "http_timeout_ms\n"},
        {{"lxsuite", "settings", ""}, "list\nset\nget\nunset\n"},
        {{"lxsuite", "settings", "set", "cloud_log_enabled", "f"}, "false\n"},
        {{"lxsuite", "settings", "unset", "log_"}, "log_level\n"},
        {{"lxsuite", "events", "--l"}, "--limit\n"},
        {{"lxsuite", "events", "--limit", ""}, ""},
        {{"lxsuite", "query", "usage-of", "editor", "--"}, "--user\n--json\n--help\n"},
        {{"lxsuite", "catalog", ""}, "scan\n"},
        {{"lxsuite", "notify", ""}, "30\n"},
        {{"lxsuite", "report", "--c"}, "--csv\n"},
    };
    // The comparison includes the order of the candidates. An empty last word stands for a cursor
    // after a blank, and the brackets in the message make such a word visible.
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& word : c.words) line += "[" + word + "]";
        EXPECT_EQ(complete(c.words), c.offered) << line;
    }
}

// A command added to the tool and forgotten here would not be completed.
TEST(LxsuiteCompletion, KnowsEveryCommandOfTheHelp) {
    const auto help = lxtest::runLxsuite({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    // With a newline in front, each candidate stands between two newlines, so searching for
    // "\nset\n" can't be satisfied by "settings".
    const std::string offered = "\n" + complete({"lxsuite", ""});
    std::istringstream lines(help.out);
    std::string line;
    int commands = 0;
    while (std::getline(lines, line)) {
        // Command lines: two blanks, then the command's name.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] < 'a' || line[2] > 'z') continue;
        // The name ends at the next blank or tab: in "  query runs" that is position 7, and 7 - 2
        // gives the five letters of "query". If nothing follows the name, the length is huge and
        // substr stops at the end of the line.
        const std::string command = line.substr(2, line.find_first_of(" \t", 2) - 2);
        EXPECT_NE(offered.find("\n" + command + "\n"), std::string::npos) << command << " in:\n" << offered;
        ++commands;
    }
    // If the layout of the help changed, the loop could skip each line and check nothing; this
    // makes that a failure.
    EXPECT_GT(commands, 0) << help.out;
}

}  // namespace
