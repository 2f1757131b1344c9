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
        EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
    }
    EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
    EXPECT_GT(CompareNoCase(u"Zebra", u"apple"), 0);
}

TEST(Text, Utf8RoundTripKeepsSupplementaryCharacters) {
    const std::u16string text = u"Grüße 日本 \U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"é"), "\xC3\xA9");
}

TEST(Text, AnsiCodePageIsWindows1252WithQuestionMarks) {
    EXPECT_EQ(Utf16ToAnsi(u"Café €"), "Caf\xE9 \x80");
    EXPECT_EQ(AnsiToUtf16("Caf\xE9 \x80"), u"Café €");
    EXPECT_EQ(Utf16ToAnsi(u"日本"), "??");
    EXPECT_EQ(Utf16ToAnsi(u"a\U0001F600b"), "a?b");
}

TEST(Text, ParseDecimalIntTakesSignAndLeadingDigits) {
    struct Case {
        std::u16string text;
        int32_t value;
    };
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
