// Templates 100 (about box), 102 and 1002 (main window on normal and on small screens).

#include <array>

#include "resources/DialogTemplate.h"
#include "resources/FieldCanvasData.h"
#include "resources/ResourceIds.h"

namespace editusr {

const ControlTemplate* DialogTemplate::Find(int controlId) const {
    for (const ControlTemplate& control : controls) {
        if (control.id == controlId) return &control;
    }
    return nullptr;
}

namespace {

namespace S = ControlStyle;
using K = ControlKind;

// ---------------------------------------------------------------------------------------------------------
// About box.

constexpr std::array kAboutControls = {
    ControlTemplate{IDC_STATIC, K::Icon, IDR_MAINFRAME, u"", S::None, {8, 7, 20, 20}},
    ControlTemplate{IDC_ABOUT_VERSION, K::Label, 0, u"EditUsr Version 1.0", S::Centered, {35, 17, 157, 8}},
    ControlTemplate{IDC_ABOUT_LEGAL, K::Label, 0, u"Copyright (C)", S::None, {36, 31, 156, 8}},
    ControlTemplate{IDOK, K::Button, 0, u"OK", S::DefaultButton, {194, 17, 50, 16}},
};

constexpr DialogTemplate kAboutBox{
    IDD_ABOUTBOX, 251, 46, u"MS Sans Serif", 8, 0, u"About EditUsr", true, kAboutControls,
};

// ---------------------------------------------------------------------------------------------------------
// Main window. One description of every control serves both templates; the rectangle is either given
// for each template or, for the controls the page layout places, derived from the canvas.

struct MainControl {
    int id;
    ControlKind kind;
    int textId;
    std::u16string_view text;
    uint32_t style;
    DialogRect normal;  // template 102; unused when the control is on the canvas
    DialogRect small;   // template 1002
};

constexpr DialogRect kFromCanvas{0, 0, 0, 0};

constexpr MainControl Fixed(int id, ControlKind kind, int textId, uint32_t style, DialogRect normal, DialogRect small) {
    return {id, kind, textId, u"", style, normal, small};
}

// A command button of the right-hand column: x 235 on normal screens, 233 on small ones.
constexpr MainControl Command(int id, int textId, int y, int height, uint32_t style = S::None) {
    return {id, K::Button, textId, u"", style, {235, y, 55, height}, {233, y, 55, height}};
}

// A button of the bottom row: y 237 on normal screens, 228 on small ones.
constexpr MainControl BottomButton(int id, int textId, int x, int width) {
    return {id, K::Button, textId, u"", S::None, {x, 237, width, 14}, {x, 228, width, 14}};
}

constexpr MainControl Field(int id, ControlKind kind, int textId, uint32_t style = S::None) {
    return {id, kind, textId, u"", style | S::PlacedByLayout, kFromCanvas, kFromCanvas};
}

constexpr MainControl Keypad(int id, uint32_t style = S::None) {
    return {id, K::Button, 0, u"...", style | S::PlacedByLayout, kFromCanvas, kFromCanvas};
}

constexpr uint32_t kCombo = S::DropDown | S::Sorted;
constexpr std::u16string_view kBoxNumbers[16] = {u"1", u"2",  u"3",  u"4",  u"5",  u"6",  u"7",  u"8",
                                                 u"9", u"10", u"11", u"12", u"13", u"14", u"15", u"16"};

constexpr MainControl LevelBox(int n) {
    return {IDC_LEVEL_BOX_FIRST + n - 1, K::CheckBox, IDS_LEVEL_BOX, kBoxNumbers[n - 1],
            S::PlacedByLayout,           kFromCanvas, kFromCanvas};
}

constexpr auto MakeMainControls() {
    std::array<MainControl, 101> controls{};
    size_t n = 0;
    auto add = [&](MainControl control) { controls[n++] = control; };

    // The tab control comes first, so that every other control lies above it.
    add(Fixed(IDC_TAB, K::TabControl, 0, S::None, {5, 7, 290, 227}, {0, 0, 299, 14}));
    // The search over the list and the status filter beside it, the list under them in the rest of the
    // list's place. The legend of the states' marks sits in the bottom row, right of the buttons.
    add(Fixed(IDC_SEARCH, K::Edit, IDS_SEARCH, S::None, {14, 23, 54, 12}, {2, 20, 54, 12}));
    add(Fixed(IDC_STATUS_FILTER, K::ComboBox, 0, S::None, {70, 23, 36, 80}, {58, 20, 36, 80}));
    add(Fixed(IDC_ITEM_LIST, K::ListView, IDS_GROUPS, S::ReportView | S::NoColumnHeader, {14, 37, 92, 66},
              {2, 34, 92, 66}));

    // The menu of the selected users, in the tab strip's free end above the command column.
    add({IDC_SELECTED, K::Button, IDS_SELECTED, u"", S::None, {235, 7, 55, 12}, {233, 1, 55, 12}});
    add(Command(IDC_ADD_GROUP, IDS_ADD_GROUP, 20, 15));
    add(Command(IDC_ADD_USER, IDS_ADD_USER, 36, 15));
    add(Command(IDC_DELETE, IDS_DELETE, 52, 15));
    add(Command(IDC_LOAD_FILE, IDS_LOAD_FILE, 68, 15));
    add(Command(IDC_SAVE_AS, IDS_SAVE_AS, 84, 15));
    add(Command(IDC_SAVE, IDS_SAVE, 100, 15, S::NeverShown));
    add(Command(IDC_RESTORE, IDS_RESTORE, 116, 14, S::NeverShown));
    // Undo and Redo side by side under Save as, in the place of the two buttons never shown: on a small
    // screen the Messaging page's fields reach under the column further down.
    add({IDC_UNDO, K::Button, IDS_UNDO, u"", S::None, {235, 100, 27, 15}, {233, 100, 27, 15}});
    add({IDC_REDO, K::Button, IDS_REDO, u"", S::None, {263, 100, 27, 15}, {261, 100, 27, 15}});
    add(BottomButton(IDC_SAVE_AND_CLOSE, IDS_OK, 5, 46));
    add(BottomButton(IDCANCEL, IDS_CANCEL, 55, 43));
    add(BottomButton(IDC_HELP_BUTTON, IDS_HELP, 100, 44));
    add(Fixed(IDC_STATUS_LEGEND, K::Label, IDS_STATUS_LEGEND, S::None, {148, 235, 147, 17}, {148, 224, 170, 23}));

    // General page.
    add(Field(IDC_NAME_LABEL, K::Label, IDS_NAME));
    add(Keypad(IDC_KEYPAD_NAME));
    add(Field(IDC_NAME, K::Edit, 0));
    add(Field(IDC_DESCRIPTION_LABEL, K::Label, IDS_DESCRIPTION));
    add(Keypad(IDC_KEYPAD_DESCRIPTION));
    add(Field(IDC_DESCRIPTION, K::Edit, 0));
    add(Field(IDC_PASSWORD_LABEL, K::Label, IDS_PASSWORD));
    add(Keypad(IDC_KEYPAD_PASSWORD));
    add(Field(IDC_PASSWORD, K::Edit, 0, S::Password));
    add(Field(IDC_LEVEL_LABEL, K::Label, IDS_USER_LEVEL));
    add(Keypad(IDC_KEYPAD_LEVEL));
    add(Field(IDC_LEVEL, K::ComboBox, 0, kCombo));

    // Advanced Options page. The frame precedes its level boxes, so the boxes lie above it.
    add(Field(IDC_ACCESS_FRAME, K::GroupBox, IDS_USER_ACCESS_LEVEL));
    add(Field(IDC_LOCKED, K::CheckBox, IDS_LOCKED));
    add(Field(IDC_DISABLED, K::CheckBox, IDS_DISABLED));
    add(Field(IDC_MUST_CHANGE_PASSWORD, K::CheckBox, IDS_MUST_CHANGE_PASSWORD));
    add(Field(IDC_ENABLE_AUTO_LOGOFF, K::CheckBox, IDS_ENABLE_AUTO_LOGOFF));
    add(Field(IDC_CANNOT_CHANGE_PASSWORD, K::CheckBox, IDS_CANNOT_CHANGE_PASSWORD));
    add(Field(IDC_LANGUAGE_LABEL, K::Label, IDS_LANGUAGE));
    add(Field(IDC_LANGUAGE, K::ComboBox, 0, kCombo));
    add(Field(IDC_EXPIRY_LABEL, K::Label, IDS_EXPIRING_PASSWORD));
    add(Keypad(IDC_KEYPAD_EXPIRY));
    add(Field(IDC_EXPIRY, K::Edit, 0));
    add(Field(IDC_AUTO_LOGOFF_LABEL, K::Label, IDS_AUTO_LOGOFF_TIMEOUT));
    add(Keypad(IDC_KEYPAD_AUTO_LOGOFF));
    add(Field(IDC_AUTO_LOGOFF, K::Edit, 0));
    add(Field(IDC_WEB_LOGOFF_LABEL, K::Label, IDS_WEB_CLIENT_AUTO_LOGOFF));
    add(Keypad(IDC_KEYPAD_WEB_LOGOFF));
    add(Field(IDC_WEB_LOGOFF, K::Edit, 0));
    add(Field(IDC_NUMERIC_PASSWORD_LABEL, K::Label, IDS_NUMERIC_PASSWORD));
    add(Keypad(IDC_KEYPAD_NUMERIC_PASSWORD));
    // The numeric password is shown as typed: the maintainer sees the digits entered there.
    add(Field(IDC_NUMERIC_PASSWORD, K::Edit, 0, S::DigitsOnly));
    for (int box = 1; box <= 16; ++box) add(LevelBox(box));

    // Messaging page.
    add(Field(IDC_COUNTRY_CODE_TITLE, K::Label, IDS_COUNTRY_CODE));
    add(Field(IDC_AREA_CODE_TITLE, K::Label, IDS_AREA_CODE));
    add(Field(IDC_PHONE_NUMBER_TITLE, K::Label, IDS_PHONE_NUMBER));
    add(Field(IDC_MOBILE_LABEL, K::Label, IDS_MOBILE));
    add(Keypad(IDC_KEYPAD_MOBILE_COUNTRY));
    add(Field(IDC_MOBILE_COUNTRY, K::Edit, 0));
    add(Keypad(IDC_KEYPAD_MOBILE_AREA));
    add(Field(IDC_MOBILE_AREA, K::Edit, 0));
    add(Keypad(IDC_KEYPAD_MOBILE_NUMBER));
    add(Field(IDC_MOBILE_NUMBER, K::Edit, 0));
    add(Field(IDC_VOICE_LABEL, K::Label, IDS_VOICE));
    add(Keypad(IDC_KEYPAD_VOICE_COUNTRY));
    add(Field(IDC_VOICE_COUNTRY, K::Edit, 0));
    add(Keypad(IDC_KEYPAD_VOICE_AREA));
    add(Field(IDC_VOICE_AREA, K::Edit, 0));
    add(Keypad(IDC_KEYPAD_VOICE_NUMBER));
    add(Field(IDC_VOICE_NUMBER, K::Edit, 0));
    add(Field(IDC_FAX_LABEL, K::Label, IDS_FAX));
    add(Keypad(IDC_KEYPAD_FAX_COUNTRY));
    add(Field(IDC_FAX_COUNTRY, K::Edit, 0));
    add(Keypad(IDC_KEYPAD_FAX_AREA));
    add(Field(IDC_FAX_AREA, K::Edit, 0));
    add(Keypad(IDC_KEYPAD_FAX_NUMBER));
    add(Field(IDC_FAX_NUMBER, K::Edit, 0));
    add(Field(IDC_EMAIL_LABEL, K::Label, IDS_EMAIL));
    add(Keypad(IDC_KEYPAD_EMAIL));
    add(Field(IDC_EMAIL, K::Edit, 0));
    add(Field(IDC_MESSENGER_LABEL, K::Label, IDS_MESSENGER_RECIPIENT));
    add(Keypad(IDC_KEYPAD_MESSENGER));
    add(Field(IDC_MESSENGER, K::Edit, 0));

    // Never shown. 1095 has a canvas place; the others sit in the free space below the command column.
    add(Keypad(IDC_UNUSED_KEYPAD, S::NeverShown));
    add(Fixed(IDC_SAVE_UNCRYPTED, K::CheckBox, IDS_SAVE_UNCRYPTED, S::NeverShown, {235, 133, 55, 10},
              {233, 133, 55, 10}));
    add(Fixed(IDC_UNUSED_LABEL, K::Label, 0, S::NeverShown, {235, 146, 55, 8}, {233, 146, 55, 8}));
    add(Fixed(IDC_UNUSED_EDIT, K::Edit, 0, S::NeverShown, {235, 156, 40, 12}, {233, 156, 40, 12}));
    add({IDC_UNUSED_KEYPAD_2, K::Button, 0, u"...", S::NeverShown, {277, 156, 12, 12}, {275, 156, 12, 12}});

    if (n != controls.size()) throw "the main window's control list is incomplete";
    return controls;
}

constexpr auto kMainControls = MakeMainControls();

// The starting rectangle of a control the layout places: its canvas rectangle scaled to the template's
// client area, so that the template alone already looks like the laid-out window.
constexpr DialogRect ScaleFromCanvas(const CanvasPlacement& p, int clientWidth, int clientHeight, int canvasWidth) {
    auto scale = [](int value, int to, int from) { return value * to / from; };
    auto atLeastOne = [](int value) { return value < 1 ? 1 : value; };
    return {scale(p.x, clientWidth, canvasWidth), scale(p.y, clientHeight, kCanvasHeight),
            atLeastOne(scale(p.width, clientWidth, canvasWidth)),
            atLeastOne(scale(p.height, clientHeight, kCanvasHeight))};
}

constexpr auto MakeMainTemplateControls(bool small, int clientWidth, int clientHeight) {
    std::array<ControlTemplate, kMainControls.size()> result{};
    for (size_t i = 0; i < kMainControls.size(); ++i) {
        const MainControl& c = kMainControls[i];
        DialogRect rect = small ? c.small : c.normal;
        if ((c.style & S::PlacedByLayout) != 0) {
            int index = detail::IndexInCanvas(c.id);
            if (index < 0) throw "a control placed by the layout has no canvas place";
            rect = ScaleFromCanvas(detail::kFieldCanvas[static_cast<size_t>(index)], clientWidth, clientHeight,
                                   small ? kCanvasWidthSmall : kCanvasWidthNormal);
        }
        result[i] = ControlTemplate{c.id, c.kind, c.textId, c.text, c.style, rect};
    }
    return result;
}

constexpr int kNormalWidth = 299, kNormalHeight = 252;
constexpr int kSmallWidth = 318, kSmallHeight = 247;

constexpr auto kNormalControls = MakeMainTemplateControls(false, kNormalWidth, kNormalHeight);
constexpr auto kSmallControls = MakeMainTemplateControls(true, kSmallWidth, kSmallHeight);

constexpr DialogTemplate kMainNormal{
    IDD_EDITUSR_DIALOG, kNormalWidth, kNormalHeight, u"System", 8, IDS_TITLE, u"", true, kNormalControls,
};

constexpr DialogTemplate kMainSmall{
    IDD_EDITUSR_DIALOG_SMALL, kSmallWidth, kSmallHeight, u"MS Serif", 7, IDS_TITLE, u"", true, kSmallControls,
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
    switch (id) {
        case IDD_ABOUTBOX:
            return &kAboutBox;
        case IDD_EDITUSR_DIALOG:
            return &kMainNormal;
        case IDD_EDITUSR_DIALOG_SMALL:
            return &kMainSmall;
        default:
            return FindKeypadTemplate(id);
    }
}

}  // namespace editusr
