/*
 * Checks the conversions between UTF-8 and UTF-16, the UTF-8 validity test and the little-endian
 * byte form. Malformed input is not refused by the converters: they put U+FFFD in its place and
 * carry on, and the tables fix how many replacements each kind of damage gives.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

using namespace lxappaware::platform;

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    // gtest finds this by argument-dependent lookup and prints the case name in place of the raw
    // bytes.
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8ToUtf16 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16, Decodes) { EXPECT_EQ(utf8ToUtf16(GetParam().utf8), GetParam().utf16); }

// A cut-off but so far valid sequence becomes one U+FFFD, so E2 82 at the end gives one. A byte
// that cannot continue the sequence starts afresh: 80 may not follow E0, so E0 80 AF gives three.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16,
                         ::testing::Values(Utf8Case{"empty", "", u""},
                                           Utf8Case{"ascii", "C:/Program Files", u"C:/Program Files"},
                                           Utf8Case{"twoAndThreeBytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
                                           Utf8Case{"fourBytesToPair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                                           Utf8Case{"highestCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                                           Utf8Case{"strayContinuation", "a\x80z", u"a\uFFFDz"},
                                           Utf8Case{"invalidLead", "\xFF\xC0\xC1", u"\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"overlongThree", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"aboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"truncatedAtEnd", "ab\xE2\x82", u"ab\uFFFD"},
                                           Utf8Case{"truncatedBeforeAscii", "\xF0\x9F\x98z", u"\uFFFDz"},
                                           Utf8Case{"embeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16ToUtf8, EncodesPairsAndReplacesLoneSurrogates) {
    EXPECT_EQ(utf16ToUtf8(u"\u00E9\u20AC"), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(utf16ToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    // Only the lone high surrogate is replaced; the x after it must not be swallowed as its
    // missing partner.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xDE00))), "\xEF\xBF\xBD");
    // Low before high is two lone surrogates, not a pair.
    EXPECT_EQ(utf16ToUtf8(u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16ToUtf8, RoundTripsEveryPlane) {
    // U+0800 is the first code point of three bytes; the two pairs are U+10000 and U+10FFFF, the
    // first and last that need four.
    const std::u16string text = u"a\u00E9\u0800\uFFFD\xD800\xDC00\xDBFF\xDFFF";
    EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(text)), text);
}

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
    for (const char* good :
         {"", "plain", "j\xC3\xBCrgen", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(isValidUtf8(good)) << ::testing::PrintToString(std::string(good));
    // C0 AF and E0 80 AF are overlong slashes, ED A0 80 is a surrogate, and F4 90 80 80 lies just
    // above U+10FFFF.
    for (const char* bad : {"\xFF", "a\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82",
                            "\xF5\x80\x80\x80"})
        EXPECT_FALSE(isValidUtf8(bad)) << ::testing::PrintToString(std::string(bad));
}

TEST(Utf16LeBytes, TwoBytesPerUnitLowFirst) {
    // The explicit length 4 keeps the zero high byte of A from ending the expected string.
    EXPECT_EQ(utf16LeBytes(u"A\u20AC"), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(utf16LeBytes(u""), "");
}

}  // namespace
