#pragma once
// User levels and access-level masks: stored decimal text <-> the texts and check boxes shown.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace editusr {

enum class LevelForm { User, Group };

// The text shown for a string id (localized, or built in).
using TextById = std::function<std::u16string(int id)>;

// String ids of the level choices: 148 + n for level n (0 to 8), Administrator, Developer, group level.
constexpr int kLevelTextFirst = 148;
constexpr int kLevelTextAdministrator = 157;
constexpr int kLevelTextDeveloper = 158;
constexpr int kLevelTextGroupLevel = 159;
constexpr std::u16string_view kLevelMinusOne = u"4294967295";
constexpr std::u16string_view kAllLevelsMask = u"4294901760";

// The entries of the level combo box in the order they are added (the combo box sorts them):
// levels 0 to 8 and Administrator; the user form adds "Get Group Level (-1)". Developer is never offered.
std::vector<std::u16string> LevelEntries(LevelForm form, const TextById& text);

// A stored level as shown: the choice's text for 0-8, 1023, 1024 and -1 ("4294967295"), else the
// stored text itself. In the group form -1 shows as level 0.
std::u16string LevelValueToText(std::u16string_view stored, LevelForm form, const TextById& text);

// A shown level as stored: the value of the first choice whose text matches ignoring case, else the
// text's leading decimal number ("7 users" is 7, "abc" is 0).
std::u16string LevelTextToValue(std::u16string_view shown, const TextById& text);

// Access levels 1 to 16 are bits 16 to 31 of the mask; box n is element n - 1.
using LevelBoxes = std::array<bool, 16>;
LevelBoxes MaskToBoxes(std::u16string_view mask);
std::u16string BoxesToMask(const LevelBoxes& boxes);
// The stored mask as the boxes set it: the bits of the boxes as the boxes show them, every bit no box shows
// as stored. A mask the boxes show unchanged is kept as its text stands.
std::u16string BoxesIntoMask(std::u16string_view stored, const LevelBoxes& boxes);

}  // namespace editusr
