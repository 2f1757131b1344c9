/*
 * Pins down the text helpers with inputs and their expected results: comparison without regard to
 * case, conversion between UTF-8, UTF-16 and the ANSI code page, the search for invalid UTF-8, and
 * number parsing. Failure messages are themselves converted by Utf16ToUtf8, so a fault there can
 * garble them too.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

namespace editusr {
namespace {

TEST(Text, CaseInsensitiveEqualityBeyondAscii) {
    struct Case {
        std::u16string a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"Admin", u"admin", true},
        {u"ÄRGER", u"ärger", true},
        {u"ΣΊΣΥΦΟΣ", u"σίσυφος", true},  // final and medial sigma fold alike
        {u"STRASSE", u"straße", true},   // full folding: ß is ss
        {u"Admin", u"Admin2", false},
        {u"", u"", true},
        {u"é", u"e", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << Utf16ToUtf8(c.a) << " / " << Utf16ToUtf8(c.b);
        // Equality must hold both ways round, also where lengths differ: STRASSE has 7 units,
        // straße 6.
        EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
    }
    // By plain code units B (0x42) comes before a (0x61), so both orderings hold only if case is
    // folded first.
    EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
    EXPECT_GT(CompareNoCase(u"Zebra", u"apple"), 0);
}

TEST(Text, Utf8RoundTripKeepsSupplementaryCharacters) {
    // The last character is a surrogate pair in UTF-16 but a single four-byte sequence in UTF-8.
    const std::u16string text = u"Grüße 日本 \U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"é"), "\xC3\xA9");
}

TEST(Text, InvalidUtf8IsFoundAtItsFirstByte) {
    constexpr size_t kValid = std::string_view::npos;
    struct Case {
        std::string text;
        size_t offset;
    };
    // Offsets count bytes from 0 and name the start of the broken sequence: in the cut-off case ü
    // fills bytes 0 and 1, so the answer is 2. The last text needs its explicit length because it
    // contains a zero byte, which is valid.
    const Case cases[] = {
        {"", kValid},
        {"J\xC3\xBCrgen \xE5\xB7\xA5 \xF0\x9F\x98\x80", kValid},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", kValid},  // U+FFFF and U+10FFFF
        {"J\xFCrgen", 1},                          // Windows-1252
        {"p\xE9ss", 1},                            // a lead byte without its trail bytes
        {"ab\x80", 2},                             // a trail byte alone
        {"\xC3\xBC\xE5\xB7", 2},                   // cut at the end
        {"a\xC0\xAF", 1},                          // overlong '/'
        {"\xE0\x80\xAF", 0},                       // overlong, three bytes
        {"\xF0\x8F\xBF\xBF", 0},                   // overlong, four bytes
        {"x\xED\xA0\x80\xED\xB0\x80", 1},          // a surrogate pair as CESU-8
        {"\xED\xB0\x80", 0},                       // a lone low surrogate
        {"\xF4\x90\x80\x80", 0},                   // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0},               // five bytes
        {std::string("a\0\xFF", 3), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(InvalidUtf8Offset(c.text), c.offset) << ::testing::PrintToString(c.text);
}

TEST(Text, AnsiCodePageIsWindows1252WithQuestionMarks) {
    EXPECT_EQ(Utf16ToAnsi(u"Café €"), "Caf\xE9 \x80");
    EXPECT_EQ(AnsiToUtf16("Caf\xE9 \x80"), u"Café €");
    EXPECT_EQ(Utf16ToAnsi(u"日本"), "??");
    // A surrogate pair is one character and gives one question mark.
    EXPECT_EQ(Utf16ToAnsi(u"a\U0001F600b"), "a?b");
}

TEST(Text, ParseDecimalIntTakesSignAndLeadingDigits) {
    struct Case {
        std::u16string text;
        int32_t value;
    };
    // Parsing stops at the first character that is no digit, and values out of range are clamped
    // to the nearest limit.
    const Case cases[] = {
        {u"12", 12},
        {u"-1", -1},
        {u"+7x", 7},
        {u"  42 ", 42},
        {u"abc", 0},
        {u"", 0},
        {u"5 6", 5},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDecimalInt(c.text), c.value) << Utf16ToUtf8(c.text);
}

TEST(Text, AsciiLowerLeavesOtherLettersAlone) {
    EXPECT_EQ(AsciiLower(u"<?XML Ä"), u"<?xml Ä");
}

}  // namespace
}  // namespace editusr
