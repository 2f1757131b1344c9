/*
 * Pins the built-in resources to literal values, looked up by numeric id, so that a changed text,
 * id or rectangle fails here. String table, dialog templates and field canvas hang together
 * through ids: a control names its text by a string table id or carries it itself, and its place
 * is either fixed in the template or, when marked PlacedByLayout, taken from the canvas and scaled
 * to dialog units. The normal and the small main window go through the same checks. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "resources/DialogTemplate.h"
#include "resources/FieldCanvas.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace editusr {
namespace {

TEST(StringTable, BuiltInTexts) {
    struct Case {
        int id;
        std::u16string_view text;
    };
    const Case cases[] = {
        {58113, u"General"},
        {58115, u"Messaging"},
        {102, u"Edit Varnolux Users"},
        {115, u"Varnolux Users"},
        {116, u"Invalid file format!"},
        {122, u"Description (Electronic Signature CRF21)"},
        {140, u"lev."},
        {144, u"User already present"},
        {145, u"Group already present"},
        {148, u"User Level 0 (0)"},
        {156, u"User Level 8 (8)"},
        {159, u"Get Group Level (-1)"},
        {164, u"Name length must be at least of "},  // the number follows directly
        {169, u"Description already present in Quellant Project\nThis may be cause Quellant to reject User"},
        {172, u"Error is for User: "},
        {174, u"VarnoluxCE.ini"},
        {176, u"EditUsrLangLOC.xml"},
        {177, u"Web Client Auto Log off (sec)"},
        {182, u"Cannot Change Password"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a wrong text, and the id streamed behind
    // it tells which row failed. The comparison takes in the whole text, so the blank at the end
    // of 164 and the line break within 169 count too.
    for (const Case& c : cases) EXPECT_EQ(BuiltInString(c.id), c.text) << c.id;
}

TEST(StringTable, UnknownIdsAreEmpty) {
    // Most of these ids sit close to known ones: 58112 and 58116 enclose 58113 to 58115, and 101
    // and 103 enclose 102. An unknown id yields an empty text, so a caller can tell a missing text
    // by its being empty.
    for (int id : {0, -1, 1, 101, 103, 118, 160, 161, 171, 183, 58112, 58116, 1000000}) {
        EXPECT_TRUE(BuiltInString(id).empty()) << id;
    }
}

TEST(StringTable, HoldsEveryLocalizedIdAndTheFixedTexts) {
    // The 80 ids the language file can replace, and the texts shown straight from the table.
    const int ids[] = {58113, 58114, 58115, 102, 119, 105, 121, 123, 122, 124, 136, 125, 126, 177, 182, 178,
                       127,   128,   129,   130, 131, 132, 133, 134, 179, 135, 137, 138, 139, 140, 120, 114,
                       106,   111,   143,   146, 104, 163, 113, 147, 175, 117, 148, 149, 150, 151, 152, 153,
                       154,   155,   156,   157, 158, 159, 141, 142, 164, 167, 169, 170, 168, 172, 162, 250,
                       251,   252,   253,   254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266};
    // Counts the list above, not the table: it catches an id dropped from the list by mistake,
    // after which the loop would quietly check fewer texts.
    EXPECT_EQ(std::size(ids), 80u);
    for (int id : ids) EXPECT_FALSE(BuiltInString(id).empty()) << id;
    for (int id : {115, 116, 144, 145, 174, 176, 190, 191, 192, 193, 194})
        EXPECT_FALSE(BuiltInString(id).empty()) << id;
    // The two lists name 91 different ids (80 and 11), fewer than the 116 entries, so this total
    // is what notices an entry added or lost among the rest. Whoever adds a text to the table has
    // to raise the number.
    EXPECT_EQ(StringTableEntries().size(), 116u);
}

TEST(DialogTemplates, DialogsAndFonts) {
    const DialogTemplate* about = FindDialogTemplate(IDD_ABOUTBOX);
    const DialogTemplate* normal = FindDialogTemplate(IDD_EDITUSR_DIALOG);
    const DialogTemplate* small = FindDialogTemplate(IDD_EDITUSR_DIALOG_SMALL);
    ASSERT_TRUE(about && normal && small);
    EXPECT_EQ(FindDialogTemplate(0), nullptr);
    EXPECT_EQ(FindDialogTemplate(999), nullptr);

    // The keypads: narrow 208 x 126, wide 300 x 128, both with the caption and font the keypad replaces.
    for (auto [id, width, height] :
         {std::tuple{IDD_ALPHA_KEYPAD, 208, 126}, std::tuple{IDD_ALPHA_KEYPAD_WIDE, 300, 128}}) {
        const DialogTemplate* keypad = FindDialogTemplate(id);
        ASSERT_NE(keypad, nullptr) << id;
        EXPECT_EQ(keypad->width, width);
        EXPECT_EQ(keypad->height, height);
        EXPECT_EQ(keypad->caption, u"Alphanumeric Keypad Entry");
        // Every control lies inside the keypad, and no two keys overlap.
        for (const ControlTemplate& control : keypad->controls) {
            EXPECT_GE(control.rect.x, 0) << control.id;
            EXPECT_LE(control.rect.x + control.rect.width, width) << control.id;
            EXPECT_LE(control.rect.y + control.rect.height, height) << control.id;
            for (const ControlTemplate& other : keypad->controls) {
                // A control is not compared with itself, told by its address, and a pair counts
                // when both are buttons, so a key may lie over a control of another kind. Each
                // pair of keys comes up twice, which changes nothing as the test below is
                // symmetric.
                if (&other == &control || control.kind != ControlKind::Button || other.kind != ControlKind::Button)
                    continue;
                // Two rectangles are apart when one ends at or before the start of the other,
                // across or down; one such gap is enough. Touching edges pass: a key at x 10 with
                // width 20 ends at 30, and its neighbour in the same row may start at 30 but not
                // at 29.
                const bool apart = control.rect.x + control.rect.width <= other.rect.x ||
                                   other.rect.x + other.rect.width <= control.rect.x ||
                                   control.rect.y + control.rect.height <= other.rect.y ||
                                   other.rect.y + other.rect.height <= control.rect.y;
                EXPECT_TRUE(apart) << control.id << " " << other.id;
            }
        }
    }

    EXPECT_EQ(about->width, 251);
    EXPECT_EQ(about->height, 46);
    EXPECT_EQ(about->fontName, u"MS Sans Serif");
    EXPECT_EQ(about->pointSize, 8);
    EXPECT_EQ(normal->width, 299);
    EXPECT_EQ(normal->height, 252);
    EXPECT_EQ(normal->fontName, u"System");
    EXPECT_EQ(normal->pointSize, 8);
    EXPECT_EQ(small->width, 318);
    EXPECT_EQ(small->height, 247);
    EXPECT_EQ(small->fontName, u"MS Serif");
    EXPECT_EQ(small->pointSize, 7);
    for (const DialogTemplate* t : {about, normal, small}) EXPECT_TRUE(t->systemMenu);
    EXPECT_EQ(normal->captionId, IDS_TITLE);
}

TEST(DialogTemplates, FixedControlRectangles) {
    struct Case {
        int id;
        DialogRect normal, small;
    };
    // Rectangles are x, y, width, height in dialog units. Undo and Redo take the place of Save,
    // which is never shown: in the normal window Undo ends at 235 + 27 = 262, and Redo starts at
    // 263 and ends at 290, the right edge of Save (235 + 55). Moving one of the three means
    // looking at the others.
    const Case cases[] = {
        {IDC_SEARCH, {14, 23, 54, 12}, {2, 20, 54, 12}},
        {IDC_STATUS_FILTER, {70, 23, 36, 80}, {58, 20, 36, 80}},
        {IDC_SELECTED, {235, 7, 55, 12}, {233, 1, 55, 12}},
        {IDC_STATUS_LEGEND, {148, 235, 147, 17}, {148, 224, 170, 23}},
        {IDC_ITEM_LIST, {14, 37, 92, 66}, {2, 34, 92, 66}},
        {IDC_TAB, {5, 7, 290, 227}, {0, 0, 299, 14}},
        {IDC_ADD_GROUP, {235, 20, 55, 15}, {233, 20, 55, 15}},
        {IDC_ADD_USER, {235, 36, 55, 15}, {233, 36, 55, 15}},
        {IDC_DELETE, {235, 52, 55, 15}, {233, 52, 55, 15}},
        {IDC_LOAD_FILE, {235, 68, 55, 15}, {233, 68, 55, 15}},
        {IDC_SAVE_AS, {235, 84, 55, 15}, {233, 84, 55, 15}},
        {IDC_SAVE, {235, 100, 55, 15}, {233, 100, 55, 15}},
        {IDC_RESTORE, {235, 116, 55, 14}, {233, 116, 55, 14}},
        {IDC_UNDO, {235, 100, 27, 15}, {233, 100, 27, 15}},
        {IDC_REDO, {263, 100, 27, 15}, {261, 100, 27, 15}},
        {IDC_SAVE_AND_CLOSE, {5, 237, 46, 14}, {5, 228, 46, 14}},
        {IDCANCEL, {55, 237, 43, 14}, {55, 228, 43, 14}},
        {IDC_HELP_BUTTON, {100, 237, 44, 14}, {100, 228, 44, 14}},
    };
    const DialogTemplate* normal = FindDialogTemplate(IDD_EDITUSR_DIALOG);
    const DialogTemplate* small = FindDialogTemplate(IDD_EDITUSR_DIALOG_SMALL);
    for (const Case& c : cases) {
        const ControlTemplate* n = normal->Find(c.id);
        const ControlTemplate* s = small->Find(c.id);
        ASSERT_TRUE(n && s) << c.id;
        EXPECT_EQ(n->rect, c.normal) << c.id;
        EXPECT_EQ(s->rect, c.small) << c.id;
        // The rectangles listed here are fixed, so their controls must not bear the mark of those
        // whose place comes from the canvas.
        EXPECT_FALSE(n->Has(ControlStyle::PlacedByLayout)) << c.id;
    }
}

TEST(DialogTemplates, MainWindowControlsKindsAndStyles) {
    for (int templateId : {IDD_EDITUSR_DIALOG, IDD_EDITUSR_DIALOG_SMALL}) {
        const DialogTemplate* t = FindDialogTemplate(templateId);
        std::set<int> ids;
        // insert reports false in second when the id is already in the set. Ids have to be unique
        // within a template, since Find is given nothing but the id and could not tell two such
        // controls apart.
        for (const ControlTemplate& c : t->controls) EXPECT_TRUE(ids.insert(c.id).second) << "duplicate " << c.id;
        EXPECT_EQ(ids.size(), 101u);
        EXPECT_EQ(t->controls.front().id, IDC_TAB) << "the tab control lies below every other control";

        auto style = [&](int id) { return t->Find(id)->style; };
        auto kind = [&](int id) { return t->Find(id)->kind; };
        EXPECT_EQ(kind(IDC_ITEM_LIST), ControlKind::ListView);
        // The list's style is compared as a whole, so an added bit fails here, PlacedByLayout
        // included. The combo boxes below are masked first, and bits other than DropDown and
        // Sorted are ignored there.
        EXPECT_EQ(style(IDC_ITEM_LIST), ControlStyle::ReportView | ControlStyle::NoColumnHeader);
        EXPECT_EQ(t->Find(IDC_ITEM_LIST)->textId, IDS_GROUPS);
        EXPECT_TRUE(t->Find(IDC_PASSWORD)->Has(ControlStyle::Password));
        EXPECT_FALSE(t->Find(IDC_PASSWORD)->Has(ControlStyle::DigitsOnly));
        EXPECT_TRUE(t->Find(IDC_NUMERIC_PASSWORD)->Has(ControlStyle::DigitsOnly));
        EXPECT_FALSE(t->Find(IDC_NUMERIC_PASSWORD)->Has(ControlStyle::Password)) << "the digits typed are seen";
        for (int combo : {IDC_LEVEL, IDC_LANGUAGE}) {
            EXPECT_EQ(kind(combo), ControlKind::ComboBox);
            EXPECT_EQ(style(combo) & (ControlStyle::DropDown | ControlStyle::Sorted),
                      ControlStyle::DropDown | ControlStyle::Sorted);
        }
        EXPECT_EQ(kind(IDC_ACCESS_FRAME), ControlKind::GroupBox);
        EXPECT_EQ(t->Find(IDC_ACCESS_FRAME)->textId, IDS_USER_ACCESS_LEVEL);

        std::set<int> neverShown;
        for (const ControlTemplate& c : t->controls) {
            if (c.Has(ControlStyle::NeverShown)) neverShown.insert(c.id);
        }
        // Comparing whole sets works both ways: a control that lost the mark fails, and so does
        // one that wrongly gained it.
        EXPECT_EQ(neverShown, (std::set<int>{IDC_SAVE, IDC_RESTORE, IDC_SAVE_UNCRYPTED, IDC_UNUSED_LABEL,
                                             IDC_UNUSED_EDIT, IDC_UNUSED_KEYPAD, IDC_UNUSED_KEYPAD_2}));

        // Texts come from the string table: level box n reads "lev." followed by n.
        for (int n = 1; n <= 16; ++n) {
            // Relies on the sixteen boxes having consecutive ids: box 1 is IDC_LEVEL_BOX_FIRST
            // itself and box 16 is 15 above it.
            const ControlTemplate* box = t->Find(IDC_LEVEL_BOX_FIRST + n - 1);
            EXPECT_EQ(box->kind, ControlKind::CheckBox);
            const std::string number = std::to_string(n);
            // The label is joined from the text behind textId and the control's own text, so box
            // 12 has to come out as "lev.12". Copying the number character by character into a
            // u16string works because digits have the same codes in both.
            EXPECT_EQ(std::u16string(BuiltInString(box->textId)) + std::u16string(box->text),
                      u"lev." + std::u16string(number.begin(), number.end()));
        }
        struct TextCase {
            int id, textId;
        };
        // Naming TextCase in the first element lets the compiler deduce the type of the list; with
        // bare braces throughout, the loop would not compile.
        for (TextCase c : {TextCase{IDC_ADD_GROUP, 120},
                           {IDC_ADD_USER, 114},
                           {IDC_DELETE, 111},
                           {IDC_RESTORE, 143},
                           {IDC_LOAD_FILE, 147},
                           {IDC_SAVE_AS, 163},
                           {IDC_SAVE, 104},
                           {IDC_SAVE_AND_CLOSE, 146},
                           {IDCANCEL, 113},
                           {IDC_HELP_BUTTON, 178},
                           {IDC_UNDO, IDS_UNDO},
                           {IDC_REDO, IDS_REDO},
                           {IDC_NAME_LABEL, 105},
                           {IDC_DESCRIPTION_LABEL, 122},
                           {IDC_PASSWORD_LABEL, 121},
                           {IDC_NUMERIC_PASSWORD_LABEL, 123},
                           {IDC_LEVEL_LABEL, 124},
                           {IDC_EXPIRY_LABEL, 125},
                           {IDC_AUTO_LOGOFF_LABEL, 126},
                           {IDC_WEB_LOGOFF_LABEL, 177},
                           {IDC_LANGUAGE_LABEL, 179},
                           {IDC_ENABLE_AUTO_LOGOFF, 135},
                           {IDC_CANNOT_CHANGE_PASSWORD, 182},
                           {IDC_DISABLED, 137},
                           {IDC_LOCKED, 138},
                           {IDC_MUST_CHANGE_PASSWORD, 139},
                           {IDC_COUNTRY_CODE_TITLE, 127},
                           {IDC_AREA_CODE_TITLE, 128},
                           {IDC_PHONE_NUMBER_TITLE, 129},
                           {IDC_MOBILE_LABEL, 130},
                           {IDC_VOICE_LABEL, 131},
                           {IDC_FAX_LABEL, 132},
                           {IDC_EMAIL_LABEL, 133},
                           {IDC_MESSENGER_LABEL, 134},
                           {IDC_SAVE_UNCRYPTED, 175}}) {
            EXPECT_EQ(t->Find(c.id)->textId, c.textId) << c.id;
        }
    }
}

TEST(DialogTemplates, LayoutPlacedControlsMatchTheCanvas) {
    EXPECT_EQ(FieldCanvas().size(), 79u);
    for (int templateId : {IDD_EDITUSR_DIALOG, IDD_EDITUSR_DIALOG_SMALL}) {
        const DialogTemplate* t = FindDialogTemplate(templateId);
        std::set<int> placed;
        for (const ControlTemplate& c : t->controls) {
            if (c.Has(ControlStyle::PlacedByLayout)) placed.insert(c.id);
            // Every control starts inside the client area (a combo's height includes its drop-down list).
            EXPECT_GE(c.rect.x, 0) << c.id;
            EXPECT_GE(c.rect.y, 0) << c.id;
            EXPECT_GT(c.rect.width, 0) << c.id;
            EXPECT_GT(c.rect.height, 0) << c.id;
            EXPECT_LE(c.rect.x + c.rect.width, t->width) << c.id;
            if (c.kind != ControlKind::ComboBox) {
                EXPECT_LE(c.rect.y + c.rect.height, t->height) << c.id;
            }
        }
        std::set<int> canvas;
        for (const CanvasPlacement& p : FieldCanvas()) canvas.insert(p.id);
        // Equality ties the two tables together: a control marked PlacedByLayout needs a canvas
        // entry to get its place from, and a canvas entry needs a marked control to act on.
        EXPECT_EQ(placed, canvas);
    }
    // Spot checks of the canvas, one per kind of row.
    const CanvasPlacement* name = FindCanvasPlacement(IDC_NAME);
    ASSERT_NE(name, nullptr);
    // Canvas units differ from dialog units: the last check of this test finds the same edit at
    // 32, 129 with 177 x 12, about 0.71 of the canvas numbers across and 0.60 down. The extra
    // parentheses keep the commas within the braces from being read as further macro arguments.
    EXPECT_EQ((std::array{name->x, name->y, name->width, name->height}), (std::array{45, 214, 250, 20}));
    EXPECT_EQ(name->page, FieldPage::General);
    const CanvasPlacement* box16 = FindCanvasPlacement(IDC_LEVEL_BOX_LAST);
    EXPECT_EQ((std::array{box16->x, box16->y, box16->width, box16->height}), (std::array{300, 341, 85, 20}));
    const CanvasPlacement* box6 = FindCanvasPlacement(IDC_LEVEL_BOX_FIRST + 5);
    EXPECT_EQ((std::array{box6->x, box6->y}), (std::array{120, 307}));
    const CanvasPlacement* faxNumber = FindCanvasPlacement(IDC_FAX_NUMBER);
    EXPECT_EQ((std::array{faxNumber->x, faxNumber->y, faxNumber->width, faxNumber->height}),
              (std::array{250, 288, 160, 20}));
    EXPECT_EQ(faxNumber->page, FieldPage::Messaging);
    EXPECT_EQ(FindCanvasPlacement(IDC_UNUSED_KEYPAD)->page, FieldPage::None);
    // A control with a fixed rectangle has no canvas entry, and the lookup says so with a null
    // pointer.
    EXPECT_EQ(FindCanvasPlacement(IDC_ITEM_LIST), nullptr);
    // The normal template starts the name edit at its canvas place scaled to 299 x 252 dialog units.
    EXPECT_EQ(FindDialogTemplate(IDD_EDITUSR_DIALOG)->Find(IDC_NAME)->rect, (DialogRect{32, 129, 177, 12}));
}

TEST(DialogTemplates, AboutBox) {
    const DialogTemplate* t = FindDialogTemplate(IDD_ABOUTBOX);
    ASSERT_EQ(t->controls.size(), 4u);
    const ControlTemplate& icon = t->controls[0];
    EXPECT_EQ(icon.kind, ControlKind::Icon);
    // For an icon, textId holds the id of the picture, not of a string.
    EXPECT_EQ(icon.textId, IDR_MAINFRAME);
    EXPECT_EQ((std::array{icon.rect.x, icon.rect.y}), (std::array{8, 7}));
    EXPECT_EQ(t->Find(IDC_ABOUT_VERSION)->rect, (DialogRect{35, 17, 157, 8}));
    EXPECT_TRUE(t->Find(IDC_ABOUT_VERSION)->Has(ControlStyle::Centered));
    EXPECT_EQ(t->Find(IDC_ABOUT_LEGAL)->rect, (DialogRect{36, 31, 156, 8}));
    EXPECT_EQ(t->Find(IDOK)->rect, (DialogRect{194, 17, 50, 16}));
    EXPECT_TRUE(t->Find(IDOK)->Has(ControlStyle::DefaultButton));
    EXPECT_EQ(t->Find(IDOK)->text, u"OK");
}

}  // namespace
}  // namespace editusr
