/*
 * Builds one constexpr table with a row for each field control: its id, tab page and rectangle in
 * canvas units. Helpers compute the repetitive rows, the level-box grid and the phone rows, and
 * the builder appends them between the rows written by hand. A row's position is its place in the
 * layout order, and IndexInCanvas turns a control id into that position. The compiler evaluates it
 * all, so a wrong row count stops the build.
 */
#pragma once
// The canvas table itself, visible at compile time to the dialog templates (their field controls start
// at the canvas position scaled to the template). Include FieldCanvas.h instead.

#include <array>

#include "resources/FieldCanvas.h"
#include "resources/ResourceIds.h"

namespace editusr::detail {

// Left edges of the columns, 90 units apart; a box is 85 wide, which leaves 5 between columns.
inline constexpr int kLevelBoxColumnX[4] = {30, 120, 210, 300};
inline constexpr int kLevelBoxRowY[4] = {290, 307, 324, 341};

// n runs from 1 to 16 and the grid fills column by column, so the quotient picks the column and
// the remainder the row. Box 6: 5 / 4 = 1 and 5 % 4 = 1 give x 120, y 307 and id 1034 + 5 = 1039.
// An n outside the range would index outside one of the arrays.
constexpr CanvasPlacement LevelBox(int n) {
    return {IDC_LEVEL_BOX_FIRST + n - 1,
            FieldPage::AdvancedOptions,
            kLevelBoxColumnX[(n - 1) / 4],
            kLevelBoxRowY[(n - 1) % 4],
            85,
            20};
}

// One row of the Messaging page: label, then three "..." button and edit pairs.
constexpr std::array<CanvasPlacement, 7> PhoneRow(int y, int label, int countryKey, int country, int areaKey, int area,
                                                  int numberKey, int number) {
    constexpr FieldPage p = FieldPage::Messaging;
    // The outer braces are the std::array, the next its inner array, the third each placement.
    // Each edit starts where its button ends: 70 + 20 = 90, 150 + 20 = 170, 230 + 20 = 250.
    return {{{label, p, 23, y, 63, 15},
             {countryKey, p, 70, y, 20, 20},
             {country, p, 90, y, 60, 20},
             {areaKey, p, 150, y, 20, 20},
             {area, p, 170, y, 60, 20},
             {numberKey, p, 230, y, 20, 20},
             {number, p, 250, y, 160, 20}}};
}

constexpr auto MakeFieldCanvas() {
    constexpr FieldPage g = FieldPage::General;
    constexpr FieldPage a = FieldPage::AdvancedOptions;
    constexpr FieldPage m = FieldPage::Messaging;
    // Raise the size with each control added: too few rows reach the throw below, and one too many
    // writes past the array, which constant evaluation rejects too.
    std::array<CanvasPlacement, 79> table{};
    size_t n = 0;
    auto add = [&](CanvasPlacement placement) { table[n++] = placement; };

    // General page.
    add({IDC_NAME_LABEL, g, 25, 200, 190, 15});
    add({IDC_KEYPAD_NAME, g, 25, 214, 20, 20});
    // In the normal template, 299 by 252 units, this starts at x 45 * 299 / 420 = 32 and y 214 *
    // 252 / 418 = 129, remainders dropped.
    add({IDC_NAME, g, 45, 214, 250, 20});
    add({IDC_DESCRIPTION_LABEL, g, 25, 240, 220, 15});
    add({IDC_KEYPAD_DESCRIPTION, g, 25, 254, 20, 20});
    add({IDC_DESCRIPTION, g, 45, 254, 250, 20});
    add({IDC_PASSWORD_LABEL, g, 25, 280, 190, 15});
    add({IDC_KEYPAD_PASSWORD, g, 25, 294, 20, 20});
    add({IDC_PASSWORD, g, 45, 294, 250, 20});
    add({IDC_LEVEL_LABEL, g, 25, 320, 160, 15});
    add({IDC_KEYPAD_LEVEL, g, 25, 334, 25, 25});
    add({IDC_LEVEL, g, 50, 334, 210, 100});  // the height includes the drop-down list

    // Advanced Options page.
    add({IDC_LOCKED, a, 160, 45, 150, 20});
    add({IDC_DISABLED, a, 160, 62, 150, 20});
    add({IDC_MUST_CHANGE_PASSWORD, a, 160, 79, 150, 20});
    add({IDC_ENABLE_AUTO_LOGOFF, a, 160, 96, 150, 20});
    add({IDC_CANNOT_CHANGE_PASSWORD, a, 160, 113, 150, 20});
    add({IDC_LANGUAGE_LABEL, a, 160, 140, 150, 15});
    add({IDC_LANGUAGE, a, 160, 155, 150, 100});
    // Four fields in two columns, at x 20 and 210: the button lies 15 below its label's top, and
    // the edit 20 to the right of the button's left edge.
    add({IDC_EXPIRY_LABEL, a, 20, 190, 170, 15});
    add({IDC_KEYPAD_EXPIRY, a, 20, 205, 20, 20});
    add({IDC_EXPIRY, a, 40, 205, 160, 20});
    add({IDC_AUTO_LOGOFF_LABEL, a, 20, 225, 170, 15});
    add({IDC_KEYPAD_AUTO_LOGOFF, a, 20, 240, 20, 20});
    add({IDC_AUTO_LOGOFF, a, 40, 240, 160, 20});
    add({IDC_WEB_LOGOFF_LABEL, a, 210, 190, 200, 15});
    add({IDC_KEYPAD_WEB_LOGOFF, a, 210, 205, 20, 20});
    add({IDC_WEB_LOGOFF, a, 230, 205, 160, 20});
    add({IDC_NUMERIC_PASSWORD_LABEL, a, 210, 225, 160, 15});
    add({IDC_KEYPAD_NUMERIC_PASSWORD, a, 210, 240, 20, 20});
    add({IDC_NUMERIC_PASSWORD, a, 230, 240, 160, 20});
    // Spans x 20 to 390 and y 270 to 365, around the level boxes, which end at x 385 and y 361;
    // moving the grid means moving the frame.
    add({IDC_ACCESS_FRAME, a, 20, 270, 370, 95});
    for (int box = 1; box <= 16; ++box) add(LevelBox(box));

    // Messaging page.
    add({IDC_COUNTRY_CODE_TITLE, m, 90, 208, 70, 15});
    add({IDC_AREA_CODE_TITLE, m, 172, 208, 70, 15});
    add({IDC_PHONE_NUMBER_TITLE, m, 250, 208, 160, 15});
    for (const CanvasPlacement& p :
         PhoneRow(228, IDC_MOBILE_LABEL, IDC_KEYPAD_MOBILE_COUNTRY, IDC_MOBILE_COUNTRY, IDC_KEYPAD_MOBILE_AREA,
                  IDC_MOBILE_AREA, IDC_KEYPAD_MOBILE_NUMBER, IDC_MOBILE_NUMBER))
        add(p);
    for (const CanvasPlacement& p :
         PhoneRow(258, IDC_VOICE_LABEL, IDC_KEYPAD_VOICE_COUNTRY, IDC_VOICE_COUNTRY, IDC_KEYPAD_VOICE_AREA,
                  IDC_VOICE_AREA, IDC_KEYPAD_VOICE_NUMBER, IDC_VOICE_NUMBER))
        add(p);
    for (const CanvasPlacement& p : PhoneRow(288, IDC_FAX_LABEL, IDC_KEYPAD_FAX_COUNTRY, IDC_FAX_COUNTRY,
                                             IDC_KEYPAD_FAX_AREA, IDC_FAX_AREA, IDC_KEYPAD_FAX_NUMBER, IDC_FAX_NUMBER))
        add(p);
    add({IDC_EMAIL_LABEL, m, 23, 258, 63, 15});
    add({IDC_KEYPAD_EMAIL, m, 70, 258, 20, 20});
    add({IDC_EMAIL, m, 90, 258, 162, 20});
    add({IDC_MESSENGER_LABEL, m, 235, 328, 160, 15});
    add({IDC_KEYPAD_MESSENGER, m, 215, 348, 20, 20});
    add({IDC_MESSENGER, m, 235, 348, 160, 20});

    // Placed but never shown.
    add({IDC_UNUSED_KEYPAD, FieldPage::None, 160, 155, 20, 20});
    if (n != table.size()) throw "the canvas table is incomplete";  // a compile error in constant evaluation
    return table;
}

inline constexpr auto kFieldCanvas = MakeFieldCanvas();

// The index of a control in the canvas table, -1 when the layout does not place it.
constexpr int IndexInCanvas(int id) {
    // The rows are in page order, not sorted by id, so the search has to be linear.
    for (size_t i = 0; i < kFieldCanvas.size(); ++i) {
        if (kFieldCanvas[i].id == id) return static_cast<int>(i);
    }
    // FindCanvasPlacement turns this into nullptr; the template builder throws on it, which fails
    // the build.
    return -1;
}

}  // namespace editusr::detail
