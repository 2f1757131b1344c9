/*
 * Checks how a level and a bit mask move between stored decimal text and what an editor shows: the
 * level as a text from a list, the mask as sixteen boxes. The built-in texts come from a lookup
 * function passed in, so the same conversions also run with a translation. Stored numbers are read
 * as 32-bit values, so for a user both -1 and 4294967295 show as the group's level.
 */
#include <gtest/gtest.h>

#include <map>

#include "usersfile/Levels.h"
#include "platform/Text.h"

namespace editusr {
namespace {

// The built-in level texts, and a translation that renames two of them.
std::u16string English(int id) {
    // The ids run in step with the levels: id 153 gives 153 - 148 = 5, so "User Level 5 (5)".
    if (id >= 148 && id <= 156) return u"User Level " + DecimalText(id - 148) + u" (" + DecimalText(id - 148) + u")";
    if (id == 157) return u"User Level Administrator (1023)";
    if (id == 158) return u"User Level Developer (1024)";
    if (id == 159) return u"Get Group Level (-1)";
    return u"?";
}
std::u16string Italian(int id) {
    if (id == 148) return u"Livello Utente 0 (0)";
    if (id == 159) return u"Livello del gruppo (-1)";
    return English(id);
}

TEST(Levels, StoredValueToShownText) {
    struct Case {
        std::u16string stored;
        LevelForm form;
        std::u16string shown;
    };
    // Text without a leading number counts as 0, and what follows the digits is ignored, so " 3x"
    // shows level 3. 12 has no built-in text and stays a bare number. The group form has no entry
    // for -1, so 4294967295 falls back to level 0.
    const Case cases[] = {
        {u"5", LevelForm::User, u"User Level 5 (5)"},
        {u"0", LevelForm::Group, u"User Level 0 (0)"},
        {u"1023", LevelForm::User, u"User Level Administrator (1023)"},
        {u"1024", LevelForm::User, u"User Level Developer (1024)"},
        {u"12", LevelForm::User, u"12"},
        {u"abc", LevelForm::User, u"User Level 0 (0)"},
        {u"", LevelForm::User, u"User Level 0 (0)"},
        {u"4294967295", LevelForm::User, u"Get Group Level (-1)"},
        {u"-1", LevelForm::User, u"Get Group Level (-1)"},
        {u"4294967295", LevelForm::Group, u"User Level 0 (0)"},
        {u" 3x", LevelForm::User, u"User Level 3 (3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelValueToText(c.stored, c.form, English), c.shown) << Utf16ToUtf8(c.stored);
}

TEST(Levels, ShownTextToStoredValue) {
    struct Case {
        std::u16string shown;
        std::u16string stored;
    };
    // Built-in texts match in any letter case; other text gives its leading number or 0. A typed
    // "-1" is kept as it is, while the entry for -1 gives 4294967295.
    const Case cases[] = {
        {u"user level 3 (3)", u"3"},
        {u"USER LEVEL ADMINISTRATOR (1023)", u"1023"},
        {u"User Level Developer (1024)", u"1024"},
        {u"Get Group Level (-1)", u"4294967295"},
        {u"12", u"12"},
        {u"7 users", u"7"},
        {u"abc", u"0"},
        {u"-1", u"-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelTextToValue(c.shown, English), c.stored) << Utf16ToUtf8(c.shown);

    // Translated texts are matched; the English text is then just text.
    EXPECT_EQ(LevelTextToValue(u"livello del gruppo (-1)", Italian), u"4294967295");
    EXPECT_EQ(LevelTextToValue(u"Get Group Level (-1)", Italian), u"0");
    EXPECT_EQ(LevelValueToText(u"4294967295", LevelForm::User, Italian), u"Livello del gruppo (-1)");
}

TEST(Levels, EntriesPerForm) {
    std::vector<std::u16string> group = LevelEntries(LevelForm::Group, English);
    std::vector<std::u16string> user = LevelEntries(LevelForm::User, English);
    // Nine numbered levels, 0 to 8, and the administrator make ten; the user form adds the group's
    // level at the end.
    EXPECT_EQ(group.size(), 10u);
    EXPECT_EQ(user.size(), 11u);
    EXPECT_EQ(user.back(), u"Get Group Level (-1)");
    for (const auto& entry : user) EXPECT_NE(entry, u"User Level Developer (1024)");
}

TEST(Levels, MaskAndBoxes) {
    struct Case {
        std::u16string mask;
        std::vector<int> checked;  // box numbers 1 to 16
    };
    std::vector<int> all;
    for (int n = 1; n <= 16; ++n) all.push_back(n);
    // Box n stands for bit 15 + n: 2147549184 is 0x80010000, bits 16 and 31, so boxes 1 and 16.
    const Case cases[] = {
        {u"4294901760", all},
        {u"4294967295", all},
        {u"65536", {1}},
        {u"65535", {}},
        {u"2147549184", {1, 16}},
        {u"", {}},
        {u"abc", {}},
        {u"131072junk", {2}},
        {u"12345678901", {2, 3, 5, 8, 9, 12, 15}},  // ten digits are read: 1234567890 = 0x499602D2
        {u"-65536", all},
    };
    for (const Case& c : cases) {
        LevelBoxes boxes = MaskToBoxes(c.mask);
        LevelBoxes expected{};
        for (int n : c.checked) expected[n - 1] = true;
        EXPECT_EQ(boxes, expected) << Utf16ToUtf8(c.mask);
    }

    LevelBoxes boxes{};
    EXPECT_EQ(BoxesToMask(boxes), u"0");
    boxes[0] = boxes[15] = true;
    EXPECT_EQ(BoxesToMask(boxes), u"2147549184");
    boxes.fill(true);
    EXPECT_EQ(BoxesToMask(boxes), u"4294901760");
    EXPECT_EQ(BoxesToMask(MaskToBoxes(u"65535")), u"0") << "the lower bits are dropped at the next commit";
}

}  // namespace
}  // namespace editusr
