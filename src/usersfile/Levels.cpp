/*
 * Turns the level and access mask texts of a record into what a form shows, and back. Levels go
 * through string ids: a number picks an id for display, and a shown text found among the ids picks
 * its stored value from kStoredValues. Masks go through MaskBits, which yields 32 bits whose upper
 * half fills the sixteen boxes. No state is kept, and the caller passes in the lookup of texts.
 */
#include "usersfile/Levels.h"

#include <cstdint>

#include "platform/Text.h"

namespace editusr {

namespace {

// The stored value of each choice, by string id from 148 to 159.
constexpr std::u16string_view kStoredValues[] = {u"0", u"1", u"2", u"3",    u"4",    u"5",
                                                 u"6", u"7", u"8", u"1023", u"1024", kLevelMinusOne};

int32_t LevelNumber(std::u16string_view stored) {
    // 4294967295 lies beyond the range of int32_t, so it is matched as text before any parsing.
    if (stored == kLevelMinusOne) return -1;
    return ParseDecimalInt(stored);
}

}  // namespace

std::vector<std::u16string> LevelEntries(LevelForm form, const TextById& text) {
    std::vector<std::u16string> entries;
    for (int id = kLevelTextFirst; id <= kLevelTextAdministrator; ++id) entries.push_back(text(id));
    if (form == LevelForm::User) entries.push_back(text(kLevelTextGroupLevel));
    return entries;
}

std::u16string LevelValueToText(std::u16string_view stored, LevelForm form, const TextById& text) {
    int32_t level = LevelNumber(stored);
    if (level >= 0 && level <= 8) return text(kLevelTextFirst + level);
    if (level == 1023) return text(kLevelTextAdministrator);
    if (level == 1024) return text(kLevelTextDeveloper);
    // The group form has no "group level" entry, so -1 falls back to the first text there.
    if (level == -1) return text(form == LevelForm::User ? kLevelTextGroupLevel : kLevelTextFirst);
    return std::u16string(stored);
}

std::u16string LevelTextToValue(std::u16string_view shown, const TextById& text) {
    for (int id = kLevelTextFirst; id <= kLevelTextGroupLevel; ++id) {
        // The index is the distance from the first id: 157 - 148 = 9 picks "1023". The table must
        // keep the order of the ids.
        if (EqualsNoCase(shown, text(id))) return std::u16string(kStoredValues[id - kLevelTextFirst]);
    }
    return DecimalText(ParseDecimalInt(shown));
}

namespace {

// The mask as a number: "4294967295" in any case is all bits; otherwise an unsigned number read as
// "%10u": blanks, a sign, and at most ten characters, kept modulo 2^32.
uint32_t MaskBits(std::u16string_view mask) {
    if (EqualsNoCase(mask, kLevelMinusOne)) return 0xFFFFFFFFu;
    size_t i = 0;
    while (i < mask.size() && mask[i] == u' ') ++i;
    int width = 10;
    bool negative = false;
    if (i < mask.size() && (mask[i] == u'+' || mask[i] == u'-')) {
        negative = mask[i] == u'-';
        ++i;
        --width;
    }
    uint64_t value = 0;
    for (; i < mask.size() && width > 0 && mask[i] >= u'0' && mask[i] <= u'9'; ++i, --width)
        value = value * 10 + static_cast<uint64_t>(mask[i] - u'0');
    // Two's complement: "-1" becomes 2^32 - 1, all bits set.
    if (negative) value = (uint64_t{1} << 32) - (value & 0xFFFFFFFFu);
    return static_cast<uint32_t>(value);
}

}  // namespace

LevelBoxes MaskToBoxes(std::u16string_view mask) {
    LevelBoxes boxes{};
    const uint32_t bits = MaskBits(mask);
    // Box 1 reads bit 16, so "65536" ticks box 1 alone.
    for (int n = 1; n <= 16; ++n) boxes[n - 1] = (bits >> (15 + n)) & 1u;
    return boxes;
}

std::u16string BoxesIntoMask(std::u16string_view stored, const LevelBoxes& boxes) {
    if (MaskToBoxes(stored) == boxes) return std::u16string(stored);
    // The lower 16 bits have no box and are carried over from the stored mask.
    uint32_t bits = MaskBits(stored) & 0xFFFFu;
    for (int n = 1; n <= 16; ++n)
        if (boxes[n - 1]) bits |= uint32_t{1} << (15 + n);
    return DecimalText(static_cast<int64_t>(bits));
}

std::u16string BoxesToMask(const LevelBoxes& boxes) {
    uint32_t bits = 0;
    for (int n = 1; n <= 16; ++n)
        if (boxes[n - 1]) bits |= uint32_t{1} << (n - 1);
    // Bits 0 to 15 move up by 16; all boxes ticked give 65535 * 65536 = 4294901760, which is
    // kAllLevelsMask.
    return DecimalText(static_cast<int64_t>(bits) * 65536);
}

}  // namespace editusr
