/*
 * Builds dialogs from their resource templates and checks that geometry, texts, focus, handlers
 * and lists behave as the main window and the about box need. A test creates a CDialog by template
 * id, calls Create, then works on controls by id and reads the result back through the dialog or
 * the Qt widget behind it. Tests that depend on focus, or that send clicks and Enter or Escape,
 * first call ShowActive, because focus events need an active window. Handler tests collect what
 * the dialog reports in an EventLog and compare the whole sequence, so a missing, doubled or
 * reordered event fails. The message box service is shared by the whole process, so the test that
 * installs its own puts it back to null at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/Dialog.h"
#include "gui/MessageBoxService.h"
#include "gui/ReportList.h"
#include "gui/ScriptedMessageBox.h"
#include "gui/TabControl.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace editusr {
namespace {

// A dialog on screen and active, so that the focus moves as on a real screen.
void ShowActive(CDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A
    // window that never becomes active is recorded as a failure here, but the calling test still
    // runs on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Horizontal units are quarters of the base width and vertical units are eighths of the base
// height: x 14 gives 14 * 6 / 4 = 21, and height 80 gives 80 * 13 / 8 = 130. Halves go up, which
// the 4.5 and 6.5 cases pin down.
TEST(DialogUnits, MapsWithTheBaseUnitsRounded) {
    CDialogUnits units(6, 13);
    EXPECT_EQ(units.Map({14, 23, 92, 80}), QRect(21, 37, 138, 130));  // 23 * 13 / 8 = 37.4
    EXPECT_EQ(units.MapX(3), 5);                                      // 4.5 rounds up
    EXPECT_EQ(units.MapY(3), 5);                                      // 4.875
    EXPECT_EQ(units.MapY(4), 7);                                      // 6.5 rounds up
    EXPECT_EQ(units.MapX(0), 0);
    // Position and size are mapped separately: the right edge is not mapped from x + width.
    EXPECT_EQ(CDialogUnits(7, 15).Map({1, 1, 1, 1}), QRect(2, 2, 2, 2));
}

TEST(DialogBuild, UnknownTemplate) {
    // An id without a template makes Create fail and DoModal return -1 without entering a modal
    // loop. Looking up a control afterwards gives null, even for a standard id such as IDOK.
    CDialog dialog(4711);
    EXPECT_FALSE(dialog.Create());
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.Control(IDOK), nullptr);
}

class TemplateBuild : public testing::TestWithParam<int> {};

// Runs once for each template id. The expected pixels are computed from the dialog's own units,
// not written as constants, so the test holds for whatever font the platform supplies.
TEST_P(TemplateBuild, EveryControlAtItsTemplateRectangle) {
    CDialog dialog(GetParam());
    ASSERT_TRUE(dialog.Create());
    const DialogTemplate* t = dialog.Template();
    const CDialogUnits& units = dialog.Units();
    EXPECT_EQ(units, CDialogUnits::FromFont(dialog.font()));
    // Lower bounds for the units themselves: with base units of zero every rectangle would map to
    // an empty one, and the comparisons below would agree without proving anything.
    EXPECT_GT(units.BaseX(), 3);
    EXPECT_GT(units.BaseY(), 8);
    EXPECT_EQ(dialog.size(), QSize(units.MapX(t->width), units.MapY(t->height)));
    EXPECT_EQ(dialog.font().pointSize(), t->pointSize);

    for (const ControlTemplate& c : t->controls) {
        QWidget* widget = dialog.Control(c.id);
        // The widget is dereferenced right below, so a missing control ends the test for this
        // template; the id in the message tells which one.
        ASSERT_NE(widget, nullptr) << c.id;
        EXPECT_EQ(widget->parentWidget(), &dialog) << "controls are siblings: " << c.id;
        // Each of the four numbers is mapped by itself, the same rule that CDialogUnits::Map
        // follows, so the width does not depend on the rounding of x.
        QRect expected(units.MapX(c.rect.x), units.MapY(c.rect.y), units.MapX(c.rect.width), units.MapY(c.rect.height));
        // The template height of a combo box is not the height of the widget, so the full
        // rectangle is compared with the stored placement, and the widget only by its position and
        // width.
        if (c.kind == ControlKind::ComboBox) {
            EXPECT_EQ(dialog.ControlPlacement(c.id), expected) << c.id;
            EXPECT_EQ(widget->geometry().topLeft(), expected.topLeft()) << c.id;
            EXPECT_EQ(widget->width(), expected.width()) << c.id;
        } else if (c.kind != ControlKind::Icon) {
            EXPECT_EQ(dialog.ControlRect(c.id), expected) << c.id;
        }
        // The dialog has not been shown at this point, so IsControlShown must answer from the
        // control's own show state and not from whether it is visible on screen.
        EXPECT_EQ(dialog.IsControlShown(c.id), !c.Has(ControlStyle::NeverShown)) << c.id;

        // The switch names its kinds without a default, so a compiler that warns about unhandled
        // enumerators points here when ControlKind grows.
        const char* wanted = nullptr;
        switch (c.kind) {
            case ControlKind::Button:
                wanted = "QPushButton";
                break;
            case ControlKind::CheckBox:
                wanted = "QCheckBox";
                break;
            case ControlKind::Edit:
                wanted = "QLineEdit";
                break;
            case ControlKind::ComboBox:
                wanted = "QComboBox";
                break;
            case ControlKind::ListView:
                // QObject::inherits compares names from the meta-object, which include the
                // namespace. The two classes of this program therefore need the editusr prefix,
                // and renaming or moving them means changing these strings.
                wanted = "editusr::CReportList";
                break;
            case ControlKind::TabControl:
                wanted = "editusr::CTabControl";
                break;
            case ControlKind::Label:
            case ControlKind::Icon:
                wanted = "QLabel";
                break;
            case ControlKind::GroupBox:
                wanted = "QGroupBox";
                break;
        }
        // inherits also accepts a subclass, so a control may be a specialised widget as long as it
        // descends from the wanted class.
        EXPECT_TRUE(widget->inherits(wanted)) << c.id << " is a " << widget->metaObject()->className();
    }
}

// Every id listed here becomes a separate run of the test above; a new dialog template gets the
// same geometry and class checks by adding its id.
INSTANTIATE_TEST_SUITE_P(Templates, TemplateBuild,
                         testing::Values(IDD_ABOUTBOX, IDD_EDITUSR_DIALOG, IDD_EDITUSR_DIALOG_SMALL));

TEST(DialogBuild, MainWindowTextsStylesAndOrder) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Varnolux Users"));
    EXPECT_EQ(dialog.ControlText(IDC_ADD_GROUP), u"Add Group");
    EXPECT_EQ(dialog.ControlText(IDC_SAVE_AS), u"Save as...");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL_BOX_LAST), u"lev.16");
    EXPECT_EQ(dialog.ControlText(IDC_ACCESS_FRAME), u"User Access Level");
    EXPECT_EQ(dialog.ControlText(IDC_KEYPAD_NAME), u"...");
    EXPECT_EQ(dialog.ControlAs<QLineEdit>(IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.ControlAs<QLineEdit>(IDC_NAME)->echoMode(), QLineEdit::Normal);
    QComboBox* level = dialog.ControlAs<QComboBox>(IDC_LEVEL);
    EXPECT_TRUE(level->isEditable());
    // QComboBox gives an editable box a completer by default, so null here shows that it was taken
    // away. With it, typed text could be extended to a list entry the user did not mean.
    EXPECT_EQ(level->completer(), nullptr) << "typing must not complete from the list";
    // A push button inside a QDialog has autoDefault switched on by default, and Enter in a field
    // would then click one of them. Both flags have to be off on each button for Enter to reach
    // OnOK alone.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->autoDefault() || button->isDefault()) << "no button of the main window takes Enter";
    }
    // The tab control is the lowest sibling; the frame of the level boxes lies below the boxes.
    QObjectList children = dialog.children();
    // Qt keeps sibling widgets in stacking order in the parent's child list, lowest first, so a
    // smaller index means drawn further below.
    auto position = [&](int id) { return children.indexOf(dialog.Control(id)); };
    EXPECT_LT(position(IDC_TAB), position(IDC_ITEM_LIST));
    EXPECT_LT(position(IDC_ACCESS_FRAME), position(IDC_LEVEL_BOX_FIRST));
    // Mouse events over the frame go past it to the widgets underneath, so the group box never
    // takes a click.
    EXPECT_TRUE(dialog.Control(IDC_ACCESS_FRAME)->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(DialogBuild, DigitsOnlyEditTakesOnlyTheDigitsOfAnyInput) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    ShowActive(dialog);
    auto* numeric = dialog.ControlAs<QLineEdit>(IDC_NUMERIC_PASSWORD);
    EXPECT_EQ(numeric->echoMode(), QLineEdit::Normal);
    dialog.FocusControl(IDC_NUMERIC_PASSWORD);
    // The field drops the letters and keeps the digits instead of refusing the input as a whole:
    // 12ab3 becomes 123.
    QTest::keyClicks(numeric, QStringLiteral("12ab3"));
    EXPECT_EQ(dialog.ControlText(IDC_NUMERIC_PASSWORD), u"123");
    // Pasted text (an insert at the caret) and text entered elsewhere (the keypad) follow the same rule.
    numeric->insert(QStringLiteral("4x5"));
    EXPECT_EQ(dialog.ControlText(IDC_NUMERIC_PASSWORD), u"12345");
    // EnterControlText replaces the whole text and filters it like user input, so 12345 gives way
    // to 89. SetControlText below skips the filter, so a stored value with letters is not altered
    // merely by being displayed.
    dialog.EnterControlText(IDC_NUMERIC_PASSWORD, u"8A9");
    EXPECT_EQ(dialog.ControlText(IDC_NUMERIC_PASSWORD), u"89");
    // A text put on display as it is stored is shown as it is.
    dialog.SetControlText(IDC_NUMERIC_PASSWORD, u"12ab");
    EXPECT_EQ(dialog.ControlText(IDC_NUMERIC_PASSWORD), u"12ab");
    dialog.FocusControl(IDC_NAME);
    // The same kind of typing in an ordinary field keeps its letters, which shows that the filter
    // belongs to the single control and not to the dialog.
    QTest::keyClicks(dialog.Control(IDC_NAME), QStringLiteral("ab1"));
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"ab1");
}

TEST(DialogControls, ShowHideMoveEnableCheckRaiseById) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());

    dialog.ShowControl(IDC_NAME, false);
    EXPECT_FALSE(dialog.IsControlShown(IDC_NAME));
    dialog.ShowControl(IDC_SAVE, true);
    EXPECT_TRUE(dialog.IsControlShown(IDC_SAVE));

    // MoveControl takes pixels, not dialog units: the rectangle comes back unchanged from both the
    // widget and the stored placement.
    dialog.MoveControl(IDC_NAME, QRect(68, 245, 380, 22));
    EXPECT_EQ(dialog.ControlRect(IDC_NAME), QRect(68, 245, 380, 22));
    EXPECT_EQ(dialog.ControlPlacement(IDC_NAME), QRect(68, 245, 380, 22));
    // A combo box keeps the height of its closed box; the placement stays as given.
    dialog.MoveControl(IDC_LEVEL, QRect(76, 383, 319, 114));
    EXPECT_EQ(dialog.ControlPlacement(IDC_LEVEL), QRect(76, 383, 319, 114));
    EXPECT_EQ(dialog.ControlRect(IDC_LEVEL).topLeft(), QPoint(76, 383));
    EXPECT_EQ(dialog.ControlRect(IDC_LEVEL).height(), dialog.Control(IDC_LEVEL)->sizeHint().height());

    dialog.EnableControl(IDC_ADD_USER, false);
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_ADD_USER));
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_DELETE));

    dialog.CheckControl(IDC_LOCKED, true);
    EXPECT_TRUE(dialog.IsControlChecked(IDC_LOCKED));
    EXPECT_FALSE(dialog.IsControlChecked(IDC_DISABLED));
    dialog.CheckControl(IDC_LOCKED, false);
    EXPECT_FALSE(dialog.IsControlChecked(IDC_LOCKED));

    // Raised to the top of the z-order: drawn over every sibling, the tab control included.
    QPoint inside = dialog.ControlRect(IDC_ITEM_LIST).center();
    // childAt returns the deepest widget at the point, which for the list is a child such as its
    // viewport, so the test asks for ancestry and not for equality.
    EXPECT_TRUE(dialog.Control(IDC_ITEM_LIST)->isAncestorOf(dialog.childAt(inside)));
    dialog.RaiseControl(IDC_TAB);
    EXPECT_EQ(dialog.children().last(), dialog.Control(IDC_TAB));
    // isAncestorOf is false for a widget and itself. The tab control may be hit directly or
    // through one of its children, so both cases are accepted.
    EXPECT_TRUE(dialog.Control(IDC_TAB)->isAncestorOf(dialog.childAt(inside)) ||
                dialog.childAt(inside) == dialog.Control(IDC_TAB));
    dialog.RaiseControl(IDC_ITEM_LIST);
    EXPECT_EQ(dialog.children().last(), dialog.Control(IDC_ITEM_LIST));

    dialog.SetControlText(IDC_LEVEL_LABEL, u"Default Level");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL_LABEL), u"Default Level");
    dialog.SetControlText(IDC_ACCESS_FRAME, u"Default Access Level");
    EXPECT_EQ(dialog.ControlAs<QGroupBox>(IDC_ACCESS_FRAME)->title(), QStringLiteral("Default Access Level"));

    // Unknown ids are ignored.
    dialog.ShowControl(4711, true);
    dialog.MoveControl(4711, QRect(1, 2, 3, 4));
    EXPECT_FALSE(dialog.IsControlShown(4711));
    // Getters given an unknown id return a neutral value: an empty text, or -1 where an index is
    // expected. That is the same answer as for no selection, so callers cannot tell the two apart.
    EXPECT_EQ(dialog.ControlText(4711), u"");
    EXPECT_EQ(dialog.ComboGetCurSel(4711), -1);
    EXPECT_EQ(dialog.ListSelectedRow(4711), -1);
}

// The entries are added out of order, and one starts in lower case. Sorting ignores case: by
// character code, "user level 1 (1)" would come after all the entries that start with a capital U,
// not at index 2.
TEST(DialogControls, SortedComboEntries) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    for (std::u16string_view text : {u"User Level 2 (2)", u"User Level 0 (0)", u"Get Group Level (-1)",
                                     u"user level 1 (1)", u"User Level Administrator (1023)"}) {
        dialog.ComboAddString(IDC_LEVEL, text);
    }
    std::vector<std::u16string> entries;
    for (int i = 0; i < dialog.ComboCount(IDC_LEVEL); ++i) entries.push_back(dialog.ComboItemText(IDC_LEVEL, i));
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"Get Group Level (-1)", u"User Level 0 (0)", u"user level 1 (1)",
                                                    u"User Level 2 (2)", u"User Level Administrator (1023)"}));
    // QComboBox by itself makes the first item added to an empty list current. The dialog must
    // prevent that, or a level would appear chosen before anyone chose it.
    EXPECT_EQ(dialog.ComboGetCurSel(IDC_LEVEL), -1) << "adding selects nothing";
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"");
    EXPECT_EQ(dialog.ComboFindStringExact(IDC_LEVEL, u"USER LEVEL 1 (1)"), 2);
    EXPECT_EQ(dialog.ComboFindStringExact(IDC_LEVEL, u"User Level 1"), -1) << "exact, not a prefix";

    // Index 3 refers to the sorted list, not to the order of adding: "User Level 2 (2)" was added
    // first but stands fourth.
    dialog.ComboSetCurSel(IDC_LEVEL, 3);
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level 2 (2)");
    dialog.SetControlText(IDC_LEVEL, u"typed");
    dialog.ComboResetContent(IDC_LEVEL);
    EXPECT_EQ(dialog.ComboCount(IDC_LEVEL), 0);
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"typed") << "emptying the list keeps the edit part";
}

TEST(DialogExchange, BothWays) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    std::u16string name = u"Operator", password = u"secret", level = u"user level 2", language = u"";
    // The dialog keeps the address of each string, not its value: the changed level and language
    // further down are picked up by the next ShowValues. The strings must therefore stay alive
    // while values are exchanged.
    dialog.AddExchange(IDC_NAME, &name);
    dialog.AddExchange(IDC_PASSWORD, &password);
    dialog.AddExchange(IDC_LEVEL, &level);
    dialog.AddExchange(IDC_LANGUAGE, &language);
    for (std::u16string_view text : {u"User Level 1 (1)", u"User Level 2 (2)", u"User Level 3 (3)"}) {
        dialog.ComboAddString(IDC_LEVEL, text);
    }
    dialog.ComboAddString(IDC_LANGUAGE, u"ENG");
    dialog.ComboAddString(IDC_LANGUAGE, u"DEU");

    // ShowValues copies from the variables to the controls and TakeValues copies back. Neither
    // runs by itself here, so a change on one side stays unseen on the other until the matching
    // call.
    dialog.ShowValues();
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"Operator");
    EXPECT_EQ(dialog.ControlText(IDC_PASSWORD), u"secret");
    // A combo shows the first entry that begins with the text, ignoring case.
    EXPECT_EQ(dialog.ComboGetCurSel(IDC_LEVEL), 1);
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level 2 (2)");
    // An empty text chooses no entry.
    EXPECT_EQ(dialog.ControlText(IDC_LANGUAGE), u"");
    EXPECT_EQ(dialog.ComboGetCurSel(IDC_LANGUAGE), -1);

    // A text no entry begins with goes into the edit part; the selection stays.
    level = u"12";
    language = u"eng";
    dialog.ShowValues();
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"12");
    // The edit part now reads 12 while index 1 is still selected, so after ShowValues the
    // selection index alone does not tell what the box displays; the text does.
    EXPECT_EQ(dialog.ComboGetCurSel(IDC_LEVEL), 1);
    EXPECT_EQ(dialog.ControlText(IDC_LANGUAGE), u"ENG");

    dialog.SetControlText(IDC_NAME, u"Maintainer");
    dialog.SetControlText(IDC_LEVEL, u"User Level 3 (3)");
    dialog.SetControlText(IDC_PASSWORD, u"");
    // TakeValues reads the texts as displayed. The empty password overwrites "secret", and
    // language, which was set to "eng", comes back as "ENG" because the matching entry had
    // replaced it in the box.
    dialog.TakeValues();
    EXPECT_EQ(name, u"Maintainer");
    EXPECT_EQ(level, u"User Level 3 (3)");
    EXPECT_EQ(password, u"");
    EXPECT_EQ(language, u"ENG");

    // A second entry for a control replaces the first.
    std::u16string other;
    // The field still holds "Maintainer", so the next TakeValues writes it to the newly registered
    // string.
    dialog.AddExchange(IDC_NAME, &other);
    dialog.TakeValues();
    EXPECT_EQ(other, u"Maintainer");
}

// Records the events of a dialog in order, as "<event> <id>[><other>|@<index>]".
class EventLog {
public:
    // Registers a handler that appends one line per event, for example "lost 1003>1025" or "list
    // 1000@1". The handler holds a pointer to this log, so the log has to exist whenever a watched
    // event is raised.
    void Watch(CDialog& dialog, int id, ControlEvent event) {
        dialog.On(id, event, [this, event](const ControlEventArgs& args) {
            // Indexed by the numeric value of ControlEvent, so the order here must follow the
            // order of the enumerators; a new event needs its name at the same place.
            static const char* names[] = {"clicked", "gained", "lost", "list", "tab"};
            std::ostringstream line;
            line << names[static_cast<int>(event)] << ' ' << args.controlId;
            if (event == ControlEvent::FocusLost) line << '>' << args.otherId;
            if (event == ControlEvent::ListClick || event == ControlEvent::TabChange) line << '@' << args.index;
            m_lines.push_back(line.str());
        });
    }
    // Hands over the lines and leaves the log empty, so each check sees only what happened since
    // the previous one.
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }

private:
    std::vector<std::string> m_lines;
};

TEST(DialogHandlers, FocusLostTellsWhoGetsTheFocus) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    EventLog log;
    for (int id : {IDC_NAME, IDC_DESCRIPTION, IDC_LEVEL, IDCANCEL}) {
        log.Watch(dialog, id, ControlEvent::FocusGained);
        log.Watch(dialog, id, ControlEvent::FocusLost);
    }
    dialog.On(IDCANCEL, ControlEvent::Clicked, [](const ControlEventArgs&) {});  // Cancel stays open
    ShowActive(dialog);
    // Activating the window may already move the focus to a control; those events are dropped so
    // that the sequences below start from a known point.
    log.Take();

    dialog.FocusControl(IDC_NAME);
    dialog.FocusControl(IDC_DESCRIPTION);
    // The loss is reported before the gain and already carries the id of the receiver. A handler
    // that validates a field on leaving it can therefore spare the user when the focus goes to
    // Cancel.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"gained 1003", "lost 1003>1025", "gained 1025"}));

    // A press on Cancel takes the focus first: the field learns that Cancel gets it.
    QTest::mousePress(dialog.Control(IDCANCEL), Qt::LeftButton);
    QTest::mouseRelease(dialog.Control(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"lost 1025>2", "gained 2"}));

    // The combo box and its edit part are one control: one gain, one loss.
    dialog.FocusControl(IDC_LEVEL);
    QTest::keyClicks(dialog.Control(IDC_LEVEL), QStringLiteral("5"));
    dialog.FocusControl(IDC_NAME);
    // The combo box holds an inner line edit that takes the typing. Moves between the two must not
    // show up, otherwise a gain and a loss of 1031 would appear more than once in this list.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"lost 2>1031", "gained 1031", "lost 1031>1003", "gained 1003"}));
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"5");
    EXPECT_EQ(dialog.FocusedControl(), IDC_NAME);

    // Focus going to a control without handlers still reports who got it.
    dialog.FocusControl(IDC_EMAIL);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"lost 1003>1017"}));
}

TEST(DialogHandlers, ClicksOfButtonsCheckBoxesListAndTabs) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    EventLog log;
    log.Watch(dialog, IDC_ADD_GROUP, ControlEvent::Clicked);
    log.Watch(dialog, IDC_LOCKED, ControlEvent::Clicked);
    log.Watch(dialog, IDC_ITEM_LIST, ControlEvent::ListClick);
    log.Watch(dialog, IDC_TAB, ControlEvent::TabChange);
    dialog.ListSetRows(IDC_ITEM_LIST, {QStringLiteral("+ Operators"), QStringLiteral("       Anna")});
    // Adding the page number to IDS_PAGE_GENERAL requires the page title ids to be consecutive in
    // the string table.
    for (int page = 0; page < 3; ++page) dialog.TabInsertPage(IDC_TAB, page, BuiltInString(IDS_PAGE_GENERAL + page));
    ShowActive(dialog);

    QTest::mouseClick(dialog.Control(IDC_ADD_GROUP), Qt::LeftButton);
    QWidget* locked = dialog.Control(IDC_LOCKED);
    // A QCheckBox reacts only on its indicator and label, not across its full width, so the click
    // is aimed near the left edge instead of at the centre.
    QTest::mouseClick(locked, Qt::LeftButton, Qt::NoModifier, QPoint(6, locked->height() / 2));
    EXPECT_TRUE(dialog.IsControlChecked(IDC_LOCKED)) << "the check box toggles before its handler runs";
    // This is the first Take since the handlers were registered, so it also proves that filling
    // the list, inserting the pages and showing the dialog raised none of the watched events.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"clicked 1024", "clicked 1057"}));
    dialog.CheckControl(IDC_LOCKED, false);  // setting the state is no click
    EXPECT_TRUE(log.Take().empty());

    // A click on a row selects it; a click below the rows clears the selection and reports -1.
    CReportList* list = dialog.List(IDC_ITEM_LIST);
    // visualRect gives viewport coordinates, which is why the clicks go to the viewport and not to
    // the list itself.
    QRect second = list->visualRect(list->Rows().index(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(dialog.ListSelectedRow(IDC_ITEM_LIST), 1);
    // Two rows fill only the top of the list, so a point three pixels above the lower edge of the
    // viewport hits no row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, list->viewport()->height() - 3));
    EXPECT_EQ(dialog.ListSelectedRow(IDC_ITEM_LIST), -1);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"list 1000@1", "list 1000@-1"}));

    // Only the user's choice of a page is reported; pages changed by code are silent.
    CTabControl* tab = dialog.ControlAs<CTabControl>(IDC_TAB);
    QTest::mouseClick(tab->Bar(), Qt::LeftButton, Qt::NoModifier, tab->Bar()->tabRect(2).center());
    EXPECT_EQ(dialog.TabCurrentPage(IDC_TAB), 2);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"tab 1074@2"}));
    // Page 2 is the current one, so deleting it forces a change of page. QTabBar signals such
    // changes as well, so the control has to tell them from a user's click for the log to stay
    // empty.
    dialog.TabDeletePage(IDC_TAB, 2);
    dialog.TabSetCurrentPage(IDC_TAB, 0);
    dialog.TabInsertPage(IDC_TAB, 2, u"Messaging");
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(dialog.TabPageCount(IDC_TAB), 3);
    EXPECT_EQ(dialog.TabCurrentPage(IDC_TAB), 0);
    EXPECT_EQ(dialog.TabPageText(IDC_TAB, 1), u"Advanced Options");
}

// The main window's way with Enter: OnOK does nothing.
class StayingDialog : public CDialog {
public:
    using CDialog::CDialog;
    int okCount = 0;

protected:
    // Counts instead of calling the base class, so Enter reaches this method but does not end the
    // dialog.
    void OnOK() override { ++okCount; }
};

// Qt does not support exceptions that pass through its event dispatch, so the dialog has to catch
// them around each handler call and turn them into a message.
TEST(DialogHandlers, AnExceptionOfAHandlerIsShownAndTheDialogStays) {
    CScriptedMessageBox messages;
    // With the scripted service installed the messages are recorded, and no real modal box opens
    // that would block the test waiting for an answer.
    CMessageBoxService::Install(&messages);
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    dialog.On(IDC_ADD_GROUP, ControlEvent::Clicked, [](const ControlEventArgs&) { throw std::bad_alloc(); });
    dialog.On(IDC_ADD_USER, ControlEvent::Clicked,
              [](const ControlEventArgs&) { throw std::runtime_error("the disk is full"); });
    int runs = 0;
    dialog.On(IDC_DELETE, ControlEvent::Clicked, [&runs](const ControlEventArgs&) { ++runs; });
    ShowActive(dialog);
    dialog.SetControlText(IDC_NAME, u"typed");

    QTest::mouseClick(dialog.Control(IDC_ADD_GROUP), Qt::LeftButton);
    QTest::mouseClick(dialog.Control(IDC_ADD_USER), Qt::LeftButton);
    QTest::mouseClick(dialog.Control(IDC_DELETE), Qt::LeftButton);

    // The calls are indexed below, so any other count must end the test here. The third button's
    // handler throws nothing and adds no message.
    ASSERT_EQ(messages.Calls().size(), 2u);
    // For bad_alloc the message says "out of memory" in words of the program's own, while a
    // runtime_error contributes the text it was thrown with.
    EXPECT_NE(messages.Calls()[0].text.find(u"out of memory"), std::u16string::npos);
    EXPECT_NE(messages.Calls()[1].text.find(u"the disk is full"), std::u16string::npos);
    EXPECT_EQ(messages.Calls()[1].icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"typed");
    EXPECT_EQ(runs, 1) << "the dialog goes on handling events";
    // The service holds a pointer to the local object, so it is reset before that object goes out
    // of scope.
    CMessageBoxService::Install(nullptr);
}

TEST(DialogHandlers, EnterEscapeAndCloseBox) {
    StayingDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    EventLog log;
    log.Watch(dialog, IDCANCEL, ControlEvent::Clicked);
    ShowActive(dialog);

    dialog.FocusControl(IDC_NAME);
    QTest::keyClick(dialog.Control(IDC_NAME), Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as different keys; both must arrive at
    // OnOK, hence a count of 2.
    QTest::keyClick(dialog.Control(IDC_NAME), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialog.okCount, 2);
    EXPECT_TRUE(dialog.isVisible()) << "Enter never closes the main window";

    // Enter on a focused push button is that button's command.
    dialog.FocusControl(IDCANCEL);
    QTest::keyClick(dialog.Control(IDCANCEL), Qt::Key_Return);
    EXPECT_EQ(dialog.okCount, 2);
    dialog.FocusControl(IDC_NAME);
    QTest::keyClick(dialog.Control(IDC_NAME), Qt::Key_Escape);
    dialog.close();  // the close box
    // Three ways lead to the same Clicked event of Cancel: Return on the focused button, Escape in
    // a field, and closing the window. The handler that only logs ends nothing, so the dialog
    // stays open.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"clicked 2", "clicked 2", "clicked 2"}));
    EXPECT_TRUE(dialog.isVisible()) << "only the Cancel handler decides";

    // Now the handler calls EndDialog, and the same close hides the window and leaves IDCANCEL as
    // the result.
    dialog.On(IDCANCEL, ControlEvent::Clicked, [&](const ControlEventArgs&) { dialog.EndDialog(IDCANCEL); });
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST(DialogHandlers, EnterPressesTheDefaultButton) {
    CDialog about(IDD_ABOUTBOX);
    ASSERT_TRUE(about.Create());
    ShowActive(about);
    // The key goes to the dialog itself, not to a button. Unlike the main window, the about box
    // has a default button, so Enter ends it with IDOK.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), IDOK);
}

TEST(ReportList, ModelBacksTheRows) {
    CDialog dialog(IDD_EDITUSR_DIALOG);
    ASSERT_TRUE(dialog.Create());
    CReportList* list = dialog.List(IDC_ITEM_LIST);
    ASSERT_NE(list, nullptr);
    // The view reads straight from the object that Rows returns, so there is one store of rows and
    // no second copy to keep in step.
    EXPECT_EQ(list->model(), &list->Rows());
    // Ctrl- and Shift-click select several rows of the item list.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    std::vector<QString> rows;
    rows.reserve(100000);
    // The number is padded with zeros to five digits, so row 42 reads Utente00042 and the last row
    // Utente99999.
    for (int i = 0; i < 100000; ++i) rows.push_back(QStringLiteral("       Utente%1").arg(i, 5, 10, QLatin1Char('0')));
    dialog.ListSetRows(IDC_ITEM_LIST, std::move(rows));
    EXPECT_EQ(dialog.ListRowCount(IDC_ITEM_LIST), 100000);
    EXPECT_EQ(list->model()->rowCount(), 100000);
    EXPECT_EQ(dialog.ListRowText(IDC_ITEM_LIST, 99999), u"       Utente99999");
    EXPECT_EQ(list->model()->data(list->model()->index(42, 0)).toString(), QStringLiteral("       Utente00042"));
    // 100000 is one past the last row. Indexes outside the list, negative ones included, yield an
    // empty text instead of reading beyond the rows.
    EXPECT_EQ(dialog.ListRowText(IDC_ITEM_LIST, 100000), u"");
    EXPECT_EQ(dialog.ListRowText(IDC_ITEM_LIST, -1), u"");
    EXPECT_FALSE(list->Rows().flags(list->Rows().index(0)) & Qt::ItemIsEditable);

    // Selecting by code moves both the selection and the current index, so keyboard navigation
    // continues from the same row.
    dialog.ListSelectRow(IDC_ITEM_LIST, 54321);
    EXPECT_EQ(dialog.ListSelectedRow(IDC_ITEM_LIST), 54321);
    EXPECT_EQ(list->currentIndex().row(), 54321);
    dialog.ListSelectRow(IDC_ITEM_LIST, 7);
    // The mode allows several selected rows, so ListSelectRow has to clear the earlier selection;
    // otherwise 54321 would remain selected next to 7.
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(dialog.ListSelectedRow(IDC_ITEM_LIST), 7);

    // Refilling drops the selection with the old rows.
    dialog.ListSetRows(IDC_ITEM_LIST, {QStringLiteral("+ Operators")});
    EXPECT_EQ(dialog.ListSelectedRow(IDC_ITEM_LIST), -1);
    // Rows changed directly on the model are seen by the dialog's count at once, because both use
    // the same store.
    list->Rows().AppendRow(QStringLiteral("       Anna"));
    EXPECT_EQ(dialog.ListRowCount(IDC_ITEM_LIST), 2);
    list->Rows().Clear();
    EXPECT_EQ(list->model()->rowCount(), 0);
}

}  // namespace
}  // namespace editusr
