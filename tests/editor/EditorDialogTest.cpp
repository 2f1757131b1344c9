// The main window over the fixture project: the item list, the controls each kind shows on each page, the
// Messaging page, the canvas arithmetic, the shown record and the commands by kind.

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <vector>

#include "EditorTestSupport.h"
#include "editor/FieldControls.h"
#include "editor/PageLayout.h"
#include "gui/RecordingSoftInputPanel.h"
#include "gui/SoftInputPanelService.h"

namespace editusr {
namespace {

using namespace testing_editor;

// A main window over the fixture project, on a screen of the given size.
class EditorDialog : public EditorTest {
protected:
    void TearDown() override {
        delete m_dialog.data();
        EditorTest::TearDown();
    }

    CEditUsrDlg& Open(int screenWidth = 800, int screenHeight = 600) {
        UseScreen(screenWidth, screenHeight);
        m_settings.m_screenWidth = screenWidth;
        m_settings.m_screenHeight = screenHeight;
        m_settings.m_project.Open(PlantProject(), false, 0, 0);
        return Create();
    }

    CEditUsrDlg& Create() {
        int templateId = m_settings.GetScreenClass() == ScreenClass::Small ? 1002 : 102;
        m_dialog = new CEditUsrDlg(m_settings, templateId);
        EXPECT_TRUE(m_dialog->Create());
        m_dialog->show();
        return *m_dialog;
    }

    void Click(std::u16string_view row) {
        int index = FindRow(*m_dialog, row);
        ASSERT_GE(index, 0) << Utf16ToUtf8(row);
        ClickRow(*m_dialog, index);
    }

    CAppSettings m_settings;
    QPointer<CEditUsrDlg> m_dialog;
};

std::vector<std::u16string> Rows(const CEditUsrDlg& dialog) {
    std::vector<std::u16string> rows;
    for (int row = 0; row < dialog.ListRowCount(IDC_ITEM_LIST); ++row)
        rows.push_back(dialog.ListRowText(IDC_ITEM_LIST, row));
    return rows;
}

TEST_F(EditorDialog, ItemListGroupsEachFollowedByItsUsers) {
    m_settings.m_project.Open(PlantProject(), false, 0, 0);
    // bob's group written in other letters still finds its group.
    CUser bob = m_settings.m_project.m_users.GetUser(u"bob");
    bob.Set(CUser::GroupName, u"MAINTENANCE");
    m_settings.m_project.m_users.SetUser(bob);
    CEditUsrDlg& dialog = Create();
    // Groups and users in alphabetical order ignoring case; Orphan, of no group, has no row; a group
    // without users is a single row.
    EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"+ Empty", u"+ Maintenance", u"       a+b", u"       bob",
                                                         u"+ operators", u"       Anna", u"       zeta"}));
    EXPECT_EQ(dialog.ListSelectedRow(IDC_ITEM_LIST), -1);
}

TEST_F(EditorDialog, ControlsShownForEachKindAndPage) {
    const std::set<int> groupGeneral = {1016, 1080, 1003, 1026, 1089, 1025, 1032, 1075, 1031};
    std::set<int> groupAdvanced = {1050, 1103, 1051, 1054, 1088, 1055, 1052, 1090, 1053, 1067, 1098, 1063, 1071};
    for (int box = 1034; box <= 1049; ++box) groupAdvanced.insert(box);
    std::set<int> userGeneral = groupGeneral;
    userGeneral.insert({1028, 1079, 1027});
    std::set<int> userAdvanced = groupAdvanced;
    userAdvanced.insert({1056, 1057, 1058, 1097, 1030, 1076, 1029});
    const std::set<int> userMessaging = {1059, 1060, 1061, 1019, 1085, 1004, 1092, 1005, 1081, 1006, 1022, 1083, 1017};

    CEditUsrDlg& dialog = Open();
    struct Case {
        const char16_t* row;
        int page;
        const std::set<int>* shown;
    };
    for (const Case& c : {Case{u"+ operators", 0, &groupGeneral}, Case{u"+ operators", 1, &groupAdvanced},
                          Case{u"       Anna", 0, &userGeneral}, Case{u"       Anna", 1, &userAdvanced},
                          Case{u"       Anna", 2, &userMessaging}, Case{u"+ Maintenance", 1, &groupAdvanced},
                          Case{u"+ Maintenance", 0, &groupGeneral}}) {
        SCOPED_TRACE(testing::Message() << Utf16ToUtf8(c.row) << " page " << c.page);
        ClickPage(dialog, 0);
        Click(c.row);
        ClickPage(dialog, c.page);
        EXPECT_EQ(dialog.TabCurrentPage(IDC_TAB), c.page);
        EXPECT_EQ(ShownFieldControls(dialog), *c.shown);
    }

    // A click on no row shows nothing.
    dialog.ListSelectRow(IDC_ITEM_LIST, -1);
    dialog.OnItemClick();
    EXPECT_EQ(dialog.Showing(), Shown::Nothing);
    EXPECT_EQ(ShownFieldControls(dialog), std::set<int>());
}

TEST_F(EditorDialog, MessagingPageLeavesWithAGroupAndComesBackWithAUser) {
    CEditUsrDlg& dialog = Open();
    Click(u"       zeta");
    ClickPage(dialog, 2);
    // A group while the Messaging page is current: the page goes and General becomes current.
    Click(u"+ operators");
    EXPECT_EQ(dialog.TabPageCount(IDC_TAB), 2);
    EXPECT_EQ(dialog.TabCurrentPage(IDC_TAB), 0);
    EXPECT_TRUE(dialog.IsControlShown(IDC_NAME));
    // A user: the page is back as page 2, without becoming current.
    Click(u"       zeta");
    EXPECT_EQ(dialog.TabPageCount(IDC_TAB), 3);
    EXPECT_EQ(dialog.TabPageText(IDC_TAB, 2), u"Messaging");
    EXPECT_EQ(dialog.TabCurrentPage(IDC_TAB), 0);
    // A group while Advanced Options is current keeps that page.
    ClickPage(dialog, 1);
    Click(u"+ Maintenance");
    EXPECT_EQ(dialog.TabPageCount(IDC_TAB), 2);
    EXPECT_EQ(dialog.TabCurrentPage(IDC_TAB), 1);
}

TEST_F(EditorDialog, CanvasOnANormalScreen) {
    CEditUsrDlg& dialog = Open(800, 600);
    dialog.setFixedSize(640, 480);
    dialog.LayOutPage(Shown::User);
    EXPECT_EQ(dialog.ControlRect(IDC_NAME), QRect(68, 245, 380, 22));
    // The rightmost field edge (canvas x 410) at 97 percent of the width.
    const QRect number = dialog.ControlRect(IDC_MOBILE_NUMBER);
    EXPECT_EQ(number.x() + number.width(), 623);
}

TEST_F(EditorDialog, CanvasOnASmallScreen) {
    CEditUsrDlg& dialog = Open(400, 240);
    EXPECT_EQ(dialog.TemplateId(), 1002);
    dialog.setFixedSize(310, 220);
    dialog.LayOutPage(Shown::User);
    EXPECT_EQ(dialog.ControlRect(IDC_NAME), QRect(27, 112, 155, 10));
    // The rightmost field edge (canvas x 410) at 82 percent of the width.
    const QRect number = dialog.ControlRect(IDC_MOBILE_NUMBER);
    EXPECT_EQ(number.x() + number.width(), 254);
}

TEST_F(EditorDialog, UserRecordShown) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    EXPECT_EQ(dialog.Showing(), Shown::User);
    struct Field {
        int id;
        const char16_t* text;
    };
    for (const Field& f :
         {Field{IDC_NAME, u"Anna"}, Field{IDC_PASSWORD, u"secret"}, Field{IDC_NUMERIC_PASSWORD, u"4711"},
          Field{IDC_DESCRIPTION, u"Shift A"}, Field{IDC_EXPIRY, u"30"}, Field{IDC_LEVEL, u"User Level 5 (5)"},
          Field{IDC_MOBILE_COUNTRY, u"39"}, Field{IDC_MOBILE_AREA, u"347"}, Field{IDC_MOBILE_NUMBER, u"5557788"},
          Field{IDC_VOICE_NUMBER, u"5550042"}, Field{IDC_EMAIL, u"anna@plant.example"}, Field{IDC_MESSENGER, u"anna-m"},
          Field{IDC_AUTO_LOGOFF, u"120"}, Field{IDC_WEB_LOGOFF, u"0"}, Field{IDC_LANGUAGE, u"ENG"}}) {
        EXPECT_EQ(dialog.ControlText(f.id), f.text) << f.id;
    }
    // "TRUE" is not "true".
    EXPECT_FALSE(dialog.IsControlChecked(IDC_DISABLED));
    EXPECT_TRUE(dialog.IsControlChecked(IDC_LOCKED));
    EXPECT_TRUE(dialog.IsControlChecked(IDC_MUST_CHANGE_PASSWORD));
    EXPECT_FALSE(dialog.IsControlChecked(IDC_ENABLE_AUTO_LOGOFF));
    EXPECT_FALSE(dialog.IsControlChecked(IDC_CANNOT_CHANGE_PASSWORD));
    // Mask 65536: box 1 alone.
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(dialog.IsControlChecked(IDC_LEVEL_BOX_FIRST + n - 1), n == 1) << n;
    // The user form of the level choices.
    EXPECT_EQ(dialog.ComboCount(IDC_LEVEL), 11);
    EXPECT_EQ(dialog.ComboItemText(IDC_LEVEL, 0), u"Get Group Level (-1)");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL_LABEL), u"User Level");
    EXPECT_EQ(dialog.ControlText(IDC_ACCESS_FRAME), u"User Access Level");
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_DELETE));
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_ADD_USER));
}

TEST_F(EditorDialog, GroupRecordShown) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    Click(u"+ operators");
    EXPECT_EQ(dialog.Showing(), Shown::Group);
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"operators");
    EXPECT_EQ(dialog.ControlText(IDC_DESCRIPTION), u"Line operators");
    EXPECT_EQ(dialog.ControlText(IDC_EXPIRY), u"15");
    // A group level of -1 shows the user form's text.
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"Get Group Level (-1)");
    EXPECT_EQ(dialog.ControlText(IDC_AUTO_LOGOFF), u"90");
    EXPECT_EQ(dialog.ControlText(IDC_WEB_LOGOFF), u"30");
    EXPECT_EQ(dialog.ControlText(IDC_LANGUAGE), u"ITA");
    EXPECT_FALSE(dialog.IsControlChecked(IDC_ENABLE_AUTO_LOGOFF));
    // Mask 983040: boxes 1 to 4.
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(dialog.IsControlChecked(IDC_LEVEL_BOX_FIRST + n - 1), n <= 4) << n;
    // The user values stay: the group does not show them.
    EXPECT_EQ(dialog.ControlText(IDC_EMAIL), u"anna@plant.example");
    EXPECT_EQ(dialog.ComboCount(IDC_LEVEL), 10);
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL_LABEL), u"Default Level");
    EXPECT_EQ(dialog.ControlText(IDC_ACCESS_FRAME), u"Default Access Level");
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_ADD_USER));
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_DELETE));
}

TEST_F(EditorDialog, UserNameWithAPlusIsAUser) {
    CEditUsrDlg& dialog = Open();
    Click(u"       a+b");
    EXPECT_EQ(dialog.Showing(), Shown::User);
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"a+b");
    EXPECT_EQ(dialog.ControlText(IDC_PASSWORD), u"pw");
}

TEST_F(EditorDialog, ClearFieldsShowTheValuesOfANewRecord) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    dialog.ClearFields();
    dialog.ShowValues();
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"");
    EXPECT_EQ(dialog.ControlText(IDC_PASSWORD), u"");
    EXPECT_EQ(dialog.ControlText(IDC_EMAIL), u"");
    EXPECT_EQ(dialog.ControlText(IDC_EXPIRY), u"0");
    EXPECT_EQ(dialog.ControlText(IDC_AUTO_LOGOFF), u"60");
    EXPECT_EQ(dialog.ControlText(IDC_WEB_LOGOFF), u"0");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"Get Group Level (-1)");
    EXPECT_EQ(dialog.AccessMaskText(), u"4294967295");
    for (int box = IDC_LEVEL_BOX_FIRST; box <= IDC_LEVEL_BOX_LAST; ++box) EXPECT_TRUE(dialog.IsControlChecked(box));
    EXPECT_TRUE(dialog.IsControlChecked(IDC_ENABLE_AUTO_LOGOFF));
    EXPECT_TRUE(dialog.IsControlChecked(IDC_CANNOT_CHANGE_PASSWORD));
    EXPECT_FALSE(dialog.IsControlChecked(IDC_LOCKED));
    EXPECT_FALSE(dialog.IsControlChecked(IDC_DISABLED));
    EXPECT_FALSE(dialog.IsControlChecked(IDC_MUST_CHANGE_PASSWORD));
}

// With the soft input panel over the lower part of the screen, each field a user shows, on every page, stays
// clear of it once it has the focus, on a normal and on a small screen; the window goes back to its place
// when the panel hides.
TEST_F(EditorDialog, TheFocusedFieldStaysClearOfTheInputPanel) {
    CRecordingSoftInputPanel panel;
    CSoftInputPanelService::Install(&panel);
    for (const QSize screen : {QSize(800, 600), QSize(400, 240)}) {
        SCOPED_TRACE(screen.width());
        delete m_dialog.data();
        CEditUsrDlg& dialog = Open(screen.width(), screen.height());
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Click(u"       Anna");
        const QPoint home = dialog.pos();
        // The panel covers the lower 45% of the window's height, as Qt's keyboard does on a wide screen.
        const QRect window = dialog.frameGeometry();
        const QRect covered(window.left() - 100, window.top() + window.height() * 55 / 100, window.width() + 200,
                            window.height());
        int fields = 0;
        for (int page = 0; page < 3; ++page) {
            ClickPage(dialog, page);
            for (const FieldControl& control : FieldControls()) {
                if (control.input != FieldInput::Edit && control.input != FieldInput::Combo) continue;
                if (!dialog.IsControlShown(control.id)) continue;
                panel.PlaceAt({});
                dialog.FocusControl(control.id);
                panel.PlaceAt(covered);
                const QWidget* field = QApplication::focusWidget();
                ASSERT_NE(field, nullptr);
                const QRect at(field->mapToGlobal(QPoint(0, 0)), field->size());
                EXPECT_FALSE(at.intersects(covered)) << "page " << page << ", control " << control.id;
                ++fields;
            }
        }
        EXPECT_GE(fields, 12) << "every page's fields were tried";
        panel.PlaceAt({});
        EXPECT_EQ(dialog.pos(), home);
        dialog.FocusControl(IDC_ITEM_LIST);
    }
    CSoftInputPanelService::Install(nullptr);
}

TEST_F(EditorDialog, ModifiedStateDrivesRestoreOnly) {
    CEditUsrDlg& dialog = Open();
    for (bool modified : {true, false}) {
        dialog.SetModified(modified);
        EXPECT_EQ(dialog.IsModified(), modified);
        EXPECT_EQ(dialog.IsControlEnabled(IDC_RESTORE), modified);
        EXPECT_FALSE(dialog.IsControlShown(IDC_RESTORE));
        EXPECT_FALSE(dialog.IsControlEnabled(IDC_SAVE));
        EXPECT_FALSE(dialog.IsControlShown(IDC_SAVE));
        EXPECT_TRUE(dialog.IsControlEnabled(IDC_SAVE_AS));
    }
}

TEST_F(EditorDialog, TextsFromTheLanguageFile) {
    QTemporaryDir programFolder;
    ASSERT_TRUE(programFolder.isValid());
    QFile language(programFolder.filePath(QStringLiteral("EditUsrLangLOC.xml")));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
        "<Strings Title=\"Utenti\" General=\"Generale\" Messaging=\"Messaggi\" Name=\"Nome\" "
        "UserLevel5=\"Livello 5\" DefaultLevel=\"Livello predefinito\" level=\"liv.\" Help=\"\"/>\n");
    language.close();
    UseProgramFile(FromQString(programFolder.filePath(QStringLiteral("editusr"))));

    CEditUsrDlg& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Utenti - Plant"));
    EXPECT_EQ(dialog.TabPageText(IDC_TAB, 0), u"Generale");
    EXPECT_EQ(dialog.TabPageText(IDC_TAB, 1), u"Advanced Options");
    EXPECT_EQ(dialog.ControlText(IDC_NAME_LABEL), u"Nome");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL_BOX_FIRST + 15), u"liv.16");
    // An empty attribute gives the built-in text.
    EXPECT_EQ(dialog.ControlText(IDC_HELP_BUTTON), u"Help");
    Click(u"       Anna");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"Livello 5");
    Click(u"+ operators");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL_LABEL), u"Livello predefinito");
    Click(u"       Anna");
    EXPECT_EQ(dialog.TabPageText(IDC_TAB, 2), u"Messaggi");
}

TEST_F(EditorDialog, DraggingTheWindowByItsBackground) {
    CEditUsrDlg& dialog = Open();
    const QPoint start = dialog.pos();
    const QPoint grab(dialog.width() - 3, dialog.height() - 3);  // beside the bottom buttons
    // A click without motion leaves the window in place.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, grab);
    EXPECT_EQ(dialog.pos(), start);
    // A drag moves it with the pointer: the grabbed point stays under the pointer.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(&dialog, grab + QPoint(-40, -25));
    EXPECT_EQ(dialog.pos(), start + QPoint(-40, -25));
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, grab);
    // Motion after the release no longer moves it.
    QTest::mouseMove(&dialog, grab + QPoint(10, 10));
    EXPECT_EQ(dialog.pos(), start + QPoint(-40, -25));
}

}  // namespace
}  // namespace editusr
