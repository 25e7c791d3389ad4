/*
 * Puts a table of names to the Windows rule, which is expected to answer alike on every platform,
 * then a few names to the check whose answer depends on the platform built for. The two may
 * disagree: on Linux "CON" fails the first and passes the second.
 */
#include <gtest/gtest.h>

#include "platform/folder_name.h"

using namespace lxappaware::platform;

namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters and digits;
// that is why "deviceCon" stands beside "CON". The folder is the text under test and may hold any
// bytes.
struct NameCase {
    const char* name;
    std::string folder;
    bool windowsTakesIt;
    // GoogleTest finds this through the argument's type and prints the short name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class WindowsFolderName : public ::testing::TestWithParam<NameCase> {};

// A device name is judged by what precedes the first dot, without trailing blanks: "NUL.tar.gz"
// and "aux .log" are refused, while "a.con" passes. A port needs exactly one digit, so "COM0" is
// refused and "COM10" passes; the bytes C2 B9 are a superscript one and count as a digit.
TEST_P(WindowsFolderName, FollowsTheWindowsRule) {
    EXPECT_EQ(isWindowsFolderName(GetParam().folder), GetParam().windowsTakesIt) << GetParam().folder;
}

// Names an account or user may carry: the device names in every case and
// with extensions, and the near misses that Windows does take.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsFolderName,
    ::testing::Values(NameCase{"plainName", "alice", true}, NameCase{"dotsInside", "alice.smith", true},
                      NameCase{"leadingDot", ".hidden", true}, NameCase{"utf8", "J\xC3\xBCrgen", true},
                      NameCase{"deviceCon", "CON", false}, NameCase{"deviceLowerCase", "nul", false},
                      NameCase{"deviceMixedCase", "Aux", false}, NameCase{"devicePrn", "prn", false},
                      NameCase{"deviceWithExtension", "con.txt", false},
                      NameCase{"deviceWithTwoExtensions", "NUL.tar.gz", false},
                      NameCase{"deviceBlankBeforeExtension", "aux .log", false},
                      NameCase{"serialPort", "COM1", false}, NameCase{"serialPortNine", "com9.x", false},
                      NameCase{"serialPortZero", "COM0", false}, NameCase{"printerPort", "LPT3", false},
                      NameCase{"superscriptPort", "COM\xC2\xB9", false}, NameCase{"consoleInput", "CONIN$", false},
                      NameCase{"portTen", "COM10", true}, NameCase{"portWithoutNumber", "LPT", true},
                      NameCase{"deviceAsPrefix", "console", true}, NameCase{"deviceAsSuffix", "xcon", true},
                      NameCase{"deviceAfterDot", "a.con", true}, NameCase{"trailingDot", "alice.", false},
                      NameCase{"trailingBlank", "alice ", false}, NameCase{"onlyDots", "..", false},
                      NameCase{"drivePrefix", "C:", false}, NameCase{"driveRelative", "C:alice", false},
                      NameCase{"lessThan", "a<b", false}, NameCase{"greaterThan", "a>b", false},
                      NameCase{"quote", "a\"b", false}, NameCase{"slash", "a/b", false},
                      NameCase{"backslash", "a\\b", false}, NameCase{"pipe", "a|b", false},
                      NameCase{"question", "a?b", false}, NameCase{"star", "a*", false},
                      NameCase{"tab", "a\tb", false}, NameCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsableFolderName, FollowsTheRuleOfThisSystem) {
#ifdef _WIN32
    // On Windows this check must refuse what the table above refuses.
    EXPECT_FALSE(isUsableFolderName("CON"));
    EXPECT_FALSE(isUsableFolderName("alice."));
#else
    // Linux holds both; only the callers' own checks refuse there.
    EXPECT_TRUE(isUsableFolderName("CON"));
    EXPECT_TRUE(isUsableFolderName("alice."));
#endif
    // Outside the condition, so a plain name must pass on both systems.
    EXPECT_TRUE(isUsableFolderName("alice"));
}

}  // namespace
