/*
 * Converts between UTF-8 and UTF-16 and repairs ill-formed input instead of rejecting it, putting
 * U+FFFD in place of what cannot be decoded. Both directions go through code points, and the
 * repair and validity checks are built on a round trip through the two converters. The
 * lower-casing and byte-order helpers stand apart from that path.
 */
#include "platform/text.h"

#include <algorithm>
#include <cstdint>

namespace lxappaware::platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Continuation bytes have the bit form 10xxxxxx, that is 0x80 to 0xBF.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Allowed range of the second byte after `lead`, which excludes overlong
// forms, surrogates and values above U+10FFFF.
void secondByteRange(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    // Examples of what the limits stop: E0 9F BF would be U+07FF, which fits two bytes; ED A0 80
    // would be the surrogate U+D800; F4 90 80 80 would be U+110000.
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
}

void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The remaining 20 bits split into two tens: U+1F600 leaves 0xF600, giving D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Each trailing byte carries six bits, highest first: U+20AC becomes E2 82 AC. Surrogates are not
// checked here, so callers must filter them out.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t cp = 0;
        // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF. They and
        // stray continuation bytes match no branch, so length stays 0.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        }
        if (length == 0) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // One replacement per maximal ill-formed subsequence.
        unsigned char low, high;
        secondByteRange(lead, low, high);
        size_t used = 1;
        bool complete = true;
        for (; used < length; ++used) {
            if (i + used >= n) {
                complete = false;
                break;
            }
            const auto byte = static_cast<unsigned char>(text[i + used]);
            // Only the second byte has a range that depends on the lead; later ones may be any
            // continuation byte.
            const bool fits = used == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
            if (!fits) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (byte & 0x3F);
        }
        if (complete)
            appendCodePoint(out, cp);
        else
            out.push_back(kReplacement);
        // Skips only the accepted bytes, so the one that broke the sequence is read again as a
        // lead: E2 82 41 gives U+FFFD and then "A". As used starts at 1, the loop always advances.
        i += used;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Exact for ASCII only; other text makes the string grow.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Undoes the split in appendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600.
            const char32_t cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            appendUtf8(out, cp);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it becomes EF BF BD and the
            // next unit is examined on its own.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::string wellFormedUtf8(std::string_view text) {
    // Plain ASCII, as most paths are, makes the trip unchanged.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? std::string(text) : utf16ToUtf8(utf8ToUtf16(text));
}

// Every ill-formed sequence decodes to U+FFFD, which encodes differently
// from the bytes it replaced; only well-formed text survives the trip.
bool isValidUtf8(std::string_view text) { return wellFormedUtf8(text) == text; }

namespace {

// Changes A to Z only, independent of locale. In UTF-8 the bytes of multi-byte characters are all
// 0x80 or above, so they pass through intact.
template <class Char>
std::basic_string<Char> lowerAscii(std::basic_string_view<Char> text) {
    std::basic_string<Char> out(text);
    for (Char& c : out)
        if (c >= Char('A') && c <= Char('Z')) c = static_cast<Char>(c - Char('A') + Char('a'));
    return out;
}

}  // namespace

std::string asciiLowerCase(std::string_view text) { return lowerAscii(text); }
std::u16string asciiLowerCase(std::u16string_view text) { return lowerAscii(text); }

// Shifts and masks fix the low byte first whatever the host's byte order: U+20AC gives AC 20. No
// byte-order mark or terminator is added.
std::string utf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace lxappaware::platform
