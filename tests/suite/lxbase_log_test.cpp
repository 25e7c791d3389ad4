// writeLog of the base library: line layout, byte-exact text, rotation,
// concurrent writers, a log that cannot be written.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lxbase/log_file.h"
#include "lxbase_exports.h"

namespace {

using lxtest::BaseExports;

void writeText(int level, const char* source, int line, const char* function, const std::string& text) {
    BaseExports::get().writeLog(level, source, line, function, text.data(), text.size());
}

const std::string kStamp = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})";

TEST(LxbaseLog, LineLayoutPerLevel) {
    lxtest::SuiteHome home;
    writeText(2, "storage/storage", 42, "AppAwareDB::create", "AppAware::start:  [device binded] \n");
    writeText(4, "monitor/perfmon", 7, "PerfMonitor::takeSamples", "no line feed");
    writeText(3, "x", 0, "f", "other level\n");
    std::regex layout("^" + kStamp +
                      R"( INFO storage/storage:42 AppAwareDB::create AppAware::start:  \[device binded\] \n)" + kStamp +
                      R"( ERROR monitor/perfmon:7 PerfMonitor::takeSamples no line feed\n)" + kStamp +
                      R"( LEVEL3 x:0 f other level\n$)");
    EXPECT_TRUE(std::regex_match(home.logText(), layout)) << home.logText();
}

TEST(LxbaseLog, TextIsWrittenByteForByte) {
    const std::string cases[] = {
        std::string("with\0nul\n", 9),
        "percent %s %n %d\n",
        "utf-8 \xC3\xA4\xE2\x82\xAC and \xFF\xFE raw\n",
        "tab\tcr\r\n",
        "two\nlines\n",
        "",
    };
    for (const std::string& text : cases) {
        lxtest::SuiteHome home;
        writeText(2, "a/b", 1, "C::f", text);
        std::string log = home.logText();
        std::string prefix = "a/b:1 C::f ";
        size_t at = log.find(prefix);
        ASSERT_NE(at, std::string::npos) << log;
        std::string expected = text.empty() || text.back() != '\n' ? text + "\n" : text;
        EXPECT_EQ(log.substr(at + prefix.size()), expected);
    }
}

TEST(LxbaseLog, NullPointersAreEmpty) {
    lxtest::SuiteHome home;
    BaseExports::get().writeLog(2, nullptr, 5, nullptr, nullptr, 100);
    EXPECT_TRUE(std::regex_match(home.logText(), std::regex("^" + kStamp + " INFO :5  \n$"))) << home.logText();
}

TEST(LxbaseLog, CreatesMissingLogsFolderPrivate) {
    lxtest::SuiteHome home;
    std::filesystem::remove_all(home.file("Logs"));
    writeText(2, "s", 1, "f", "hello\n");
    struct stat st {};
    ASSERT_EQ(stat(home.file("Logs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(home.file("Logs/lxsuite.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_NE(home.logText().find("hello\n"), std::string::npos);
}

TEST(LxbaseLog, RotatesAtTheSizeLimit) {
    lxtest::SuiteHome home;
    writeText(2, "s", 1, "f", "old line\n");
    // A sparse file stands in for a log that has filled up, as another
    // process would fill it: noticed after the check interval.
    std::filesystem::resize_file(home.file("Logs/lxsuite.log"), lxsuite::base::kLogRotateBytes);
    std::this_thread::sleep_for(lxsuite::base::kLogCheckInterval);
    writeText(2, "s", 2, "f", "new line\n");
    EXPECT_EQ(std::filesystem::file_size(home.file("Logs/lxsuite.log.1")),
              static_cast<uintmax_t>(lxsuite::base::kLogRotateBytes));
    EXPECT_TRUE(std::regex_match(home.logText(), std::regex("^" + kStamp + " INFO s:2 f new line\n$")));

    // The next rotation replaces the older file.
    std::filesystem::resize_file(home.file("Logs/lxsuite.log"), lxsuite::base::kLogRotateBytes + 10);
    std::this_thread::sleep_for(lxsuite::base::kLogCheckInterval);
    writeText(2, "s", 3, "f", "newer line\n");
    EXPECT_EQ(std::filesystem::file_size(home.file("Logs/lxsuite.log.1")),
              static_cast<uintmax_t>(lxsuite::base::kLogRotateBytes + 10));
    EXPECT_NE(home.logText().find("newer line"), std::string::npos);
}

// Lines between two checks of the file cost a write each; the check still
// comes after kLogCheckBytes of lines, however quickly they follow.
TEST(LxbaseLog, FullLogIsRotatedWithinTheCheckBytes) {
    lxtest::SuiteHome home;
    writeText(2, "s", 1, "f", "old line\n");
    std::filesystem::resize_file(home.file("Logs/lxsuite.log"), lxsuite::base::kLogRotateBytes);
    const std::string payload(100, 'z');
    for (int64_t written = 0; written <= lxsuite::base::kLogCheckBytes; written += 100) {
        writeText(2, "s", 2, "f", payload);
    }
    EXPECT_TRUE(std::filesystem::exists(home.file("Logs/lxsuite.log.1")));
    EXPECT_LT(std::filesystem::file_size(home.file("Logs/lxsuite.log")),
              static_cast<uintmax_t>(lxsuite::base::kLogCheckBytes) + 1000);
}

// At "error" the information lines are left out; any other value, or none,
// writes every line.
TEST(LxbaseLog, LogLevelSettingLeavesOutInformationLines) {
    struct Case {
        const char* setting;  // nullptr: not set
        bool infoWritten;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"info", true}, Case{"error", false}, Case{"verbose", true}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(not set)");
        lxtest::SuiteHome home;
        if (c.setting) home.writeFile("Config/settings.json", std::string(R"({"log_level": ")") + c.setting + "\"}");
        writeText(2, "s", 1, "f", "information\n");
        writeText(4, "s", 2, "f", "failure\n");
        const std::string log = home.logText();
        EXPECT_EQ(log.find(" INFO s:1 f information\n") != std::string::npos, c.infoWritten) << log;
        EXPECT_NE(log.find(" ERROR s:2 f failure\n"), std::string::npos) << log;
    }
}

TEST(LxbaseLog, ConcurrentLinesStayWhole) {
    lxtest::SuiteHome home;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kLines; ++i) {
                writeText(2, "thread", t, "T::run", "begin " + payload + " end\n");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::istringstream log(home.logText());
    std::regex line("^" + kStamp + R"( INFO thread:\d T::run begin x{300} end$)");
    int count = 0;
    for (std::string text; std::getline(log, text); ++count) {
        ASSERT_TRUE(std::regex_match(text, line)) << text;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

// Processes that write while the log fills up rotate it once and lose no
// line: a second rename would replace lxsuite.log.1 and the lines in it.
TEST(LxbaseLog, ProcessesRotateOnceAndLoseNothing) {
    lxtest::SuiteHome home;
    writeText(2, "s", 0, "f", "first\n");
    std::filesystem::resize_file(home.file("Logs/lxsuite.log"), lxsuite::base::kLogRotateBytes - 20000);
    constexpr int kProcesses = 4;
    constexpr int kLines = 300;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kLines; ++i) {
                writeText(2, "proc", p, "P::run", std::string(100, 'y') + "\n");
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::regex line("^" + kStamp + R"( INFO proc:\d P::run y{100}$)");
    int count = 0;
    for (const char* file : {"Logs/lxsuite.log.1", "Logs/lxsuite.log"}) {
        std::istringstream log(home.readFile(file));
        for (std::string text; std::getline(log, text);) {
            text.erase(0, text.find_first_not_of('\0'));  // the sparse filler
            if (text.find(" proc:") != std::string::npos) {
                ASSERT_TRUE(std::regex_match(text, line)) << text;
                ++count;
            }
        }
    }
    EXPECT_EQ(count, kProcesses * kLines);
    EXPECT_LT(std::filesystem::file_size(home.file("Logs/lxsuite.log")),
              static_cast<uintmax_t>(lxsuite::base::kLogRotateBytes));
}

// Lines a batch still holds when the process ends are written on its way
// out; an end without a begin is ignored.
TEST(LxbaseLog, PendingLinesAreWrittenAtProcessExit) {
    lxtest::SuiteHome home;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const BaseExports& base = BaseExports::get();
        base.endLogBatch();
        base.beginLogBatch();
        writeText(2, "s", 1, "f", "held to the end\n");
        std::exit(home.logText().empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the line was not held";
    EXPECT_TRUE(std::regex_match(home.logText(), std::regex("^" + kStamp + " INFO s:1 f held to the end\n$")))
        << home.logText();
}

// A log that cannot be written is said once on standard error, with the
// reason, and once more when lines reach it again; not once per lost line.
TEST(LxbaseLog, SaysOnceOnStandardErrorWhenTheLogCannotBeWritten) {
    struct Fault {
        const char* name;
        std::function<bool(const std::string& log)> breakLog;  // in the writing process
        std::function<void(const std::string& log)> mend;
        const char* reason;
    };
    const Fault faults[] = {
        {"a full disk: /dev/full in the log's place",
         [](const std::string& log) {
             return unlink(log.c_str()) == 0 && mknod(log.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
         },
         [](const std::string& log) { unlink(log.c_str()); }, "No space left on device"},
        {"the file size limit reached",
         [](const std::string& log) {
             struct stat st {};
             rlimit limit{};
             if (stat(log.c_str(), &st) != 0 || getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
             signal(SIGXFSZ, SIG_IGN);
             limit.rlim_cur = static_cast<rlim_t>(st.st_size);
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         [](const std::string&) {
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large"},
        {"a folder in the log's place",
         [](const std::string& log) { return unlink(log.c_str()) == 0 && mkdir(log.c_str(), 0700) == 0; },
         [](const std::string& log) { rmdir(log.c_str()); }, "Is a directory"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        lxtest::SuiteHome home;
        const std::string log = home.file("Logs/lxsuite.log");
        // A pipe, which no file size limit applies to.
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (dup2(said[1], STDERR_FILENO) < 0) _exit(2);
            writeText(2, "s", 1, "f", "before\n");
            if (!fault.breakLog(log)) _exit(3);
            std::this_thread::sleep_for(lxsuite::base::kLogCheckInterval);
            for (int i = 0; i < 3; ++i) writeText(2, "s", 2, "f", "lost\n");
            fault.mend(log);
            for (int i = 0; i < 2; ++i) writeText(2, "s", 3, "f", "after\n");
            _exit(0);
        }
        close(said[1]);
        std::string stderrText;
        char buffer[512];
        for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;) {
            stderrText.append(buffer, static_cast<size_t>(n));
        }
        close(said[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3 && std::string(fault.name).find("/dev/full") != std::string::npos) {
            std::cout << "skipped " << fault.name << ": cannot make a device node here\n";
            continue;
        }
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const std::string program = program_invocation_short_name;
        EXPECT_EQ(stderrText, program + ": cannot write the log " + log + ": " + fault.reason +
                                  " (said once; lines are lost until it works again)\n" + program + ": the log " + log +
                                  " is written again\n");
        const std::string text = home.readFile("Logs/lxsuite.log");
        EXPECT_EQ(text.find("lost"), std::string::npos) << text;
        EXPECT_NE(text.find(" s:3 f after\n"), std::string::npos) << text;
    }
}

}  // namespace
