// The "..." buttons of the main window with the on-screen keypad, driven by clicks on the keypad's keys:
// the keypad's title, password mode and starting text for each field, the check or commit after it, also
// after Cancel; and the soft input panel shown and hidden as the focus moves between edits.

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "EditorTestSupport.h"
#include "gui/RecordingSoftInputPanel.h"
#include "gui/SoftInputPanelService.h"
#include "input/AlphaKeypadDlg.h"

namespace editusr {
namespace {

using namespace testing_editor;

// What the next keypad is to do, and what it showed.
struct KeypadScript {
    KeypadScript(std::vector<int> keys, int closeWith) : taps(std::move(keys)), close(closeWith) {}

    std::vector<int> taps;  // keys clicked in order
    int close = IDOK;       // Enter or Cancel
    bool opened = false;
    std::u16string title;
    bool password = false;
    std::u16string initial;
    bool panelHidden = false;     // the soft input panel's last call was a hide when the keypad opened
    bool panelRefused = false;    // the panel, shown while the keypad was open, was hidden at once
};

class KeypadButtons : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        CSoftInputPanelService::Install(&m_panel);
    }
    void TearDown() override {
        delete m_dialog.data();
        CSoftInputPanelService::Install(nullptr);
        EditorTest::TearDown();
    }

    CEditUsrDlg& Open(bool showPanel = true) {
        delete m_dialog.data();
        m_settings = std::make_unique<CAppSettings>();
        m_settings->m_showSoftInputPanel = showPanel;
        m_settings->m_project.Open(PlantProject(), false, 0, 0);
        m_dialog = ShowEditor(*m_settings);
        m_messages.Clear();
        return *m_dialog;
    }

    void Click(std::u16string_view row) {
        const int index = FindRow(*m_dialog, row);
        ASSERT_GE(index, 0) << Utf16ToUtf8(row);
        ClickRow(*m_dialog, index);
    }

    // Runs a "..." button; the keypad it opens plays the script.
    void RunKeypad(int button, KeypadScript& script) {
        QTimer::singleShot(0, [this, &script] {
            auto* keypad = qobject_cast<CAlphaKeypadDlg*>(QApplication::activeModalWidget());
            if (keypad == nullptr) return;
            auto* value = keypad->ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
            script.opened = true;
            script.title = FromQString(keypad->windowTitle());
            script.password = value->echoMode() == QLineEdit::Password;
            script.initial = FromQString(value->text());
            script.panelHidden = !m_panel.Calls().empty() && !m_panel.Calls().back();
            m_panel.PlaceAt(QRect(0, 400, 800, 200));  // a tap on the value brings up the panel
            script.panelRefused = !m_panel.Calls().empty() && !m_panel.Calls().back();
            m_panel.PlaceAt({});
            for (int key : script.taps) QTest::mouseClick(keypad->Control(key), Qt::LeftButton);
            QTest::mouseClick(keypad->Control(script.close), Qt::LeftButton);
        });
        m_dialog->SendCommand(button);
    }

    CUser StoredUser(std::u16string_view name) const { return m_settings->m_project.m_users.GetUser(name); }

    std::unique_ptr<CAppSettings> m_settings;
    QPointer<CEditUsrDlg> m_dialog;
    CRecordingSoftInputPanel m_panel;
};

TEST_F(KeypadButtons, EachButtonOpensTheKeypadOnItsFieldAndCancelKeepsTheText) {
    struct Case {
        int button, field;
        const char16_t* title;
        bool password;
    };
    const Case cases[] = {
        {IDC_KEYPAD_NAME, IDC_NAME, u"Name", false},
        {IDC_KEYPAD_DESCRIPTION, IDC_DESCRIPTION, u"Description (Electronic Signature CRF21)", false},
        {IDC_KEYPAD_PASSWORD, IDC_PASSWORD, u"Password", true},
        {IDC_KEYPAD_LEVEL, IDC_LEVEL, u"User Level", false},
        {IDC_KEYPAD_EXPIRY, IDC_EXPIRY, u"Expiring Password (Days)", false},
        {IDC_KEYPAD_AUTO_LOGOFF, IDC_AUTO_LOGOFF, u"Auto Logoff Timeout (Sec.)", false},
        {IDC_KEYPAD_WEB_LOGOFF, IDC_WEB_LOGOFF, u"Web Client Auto Log off (sec)", false},
        {IDC_KEYPAD_NUMERIC_PASSWORD, IDC_NUMERIC_PASSWORD, u"Numeric Password", false},
        {IDC_KEYPAD_MOBILE_COUNTRY, IDC_MOBILE_COUNTRY, u"Country Code Mobile:", false},
        {IDC_KEYPAD_MOBILE_AREA, IDC_MOBILE_AREA, u"Area Code Mobile:", false},
        {IDC_KEYPAD_MOBILE_NUMBER, IDC_MOBILE_NUMBER, u"Phone Number Mobile:", false},
        {IDC_KEYPAD_VOICE_COUNTRY, IDC_VOICE_COUNTRY, u"Country Code Voice:", false},
        {IDC_KEYPAD_VOICE_AREA, IDC_VOICE_AREA, u"Area Code Voice:", false},
        {IDC_KEYPAD_VOICE_NUMBER, IDC_VOICE_NUMBER, u"Phone Number Voice:", false},
        {IDC_KEYPAD_FAX_COUNTRY, IDC_FAX_COUNTRY, u"Country Code Fax:", false},
        {IDC_KEYPAD_FAX_AREA, IDC_FAX_AREA, u"Area Code Fax:", false},
        {IDC_KEYPAD_FAX_NUMBER, IDC_FAX_NUMBER, u"Phone Number Fax:", false},
        {IDC_KEYPAD_EMAIL, IDC_EMAIL, u"Email", false},
        {IDC_KEYPAD_MESSENGER, IDC_MESSENGER, u"Messenger Recipient", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.title));
        CEditUsrDlg& dialog = Open();
        Click(u"       Anna");
        const std::u16string before = dialog.ControlText(c.field);
        const CUser stored = StoredUser(u"Anna");
        KeypadScript script{{'Q'}, IDCANCEL};

        RunKeypad(c.button, script);

        ASSERT_TRUE(script.opened);
        EXPECT_EQ(script.title, c.title);
        EXPECT_EQ(script.password, c.password);
        EXPECT_EQ(script.initial, before);
        // Cancelled: the field has its text back and the user keeps its values. The name, description and
        // password are checked again; the other fields are committed all the same, and the window counts as
        // modified.
        EXPECT_EQ(dialog.ControlText(c.field), before);
        EXPECT_TRUE(m_settings->m_project.m_users.Exists(u"Anna"));
        EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Email), stored.Get(CUser::Email));
        EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), stored.Get(CUser::Password));
        const bool checked = c.field == IDC_NAME || c.field == IDC_DESCRIPTION || c.field == IDC_PASSWORD;
        if (!checked) {
            EXPECT_TRUE(dialog.IsModified());
        }
        EXPECT_TRUE(m_messages.Calls().empty());
    }
}

TEST_F(KeypadButtons, WhatTheKeypadReturnsIsCheckedOrCommitted) {
    struct Case {
        const char* what;
        int button;
        std::vector<int> taps;
        CUser::Field field;
        const char16_t* stored;  // under the user's name afterwards
        const char16_t* name;
    };
    const Case cases[] = {
        // The starting text is selected: the first key replaces it.
        {"level combo: User Level 5 (5) -> 7", IDC_KEYPAD_LEVEL, {'7'}, CUser::Level, u"7", u"Anna"},
        {"e-mail typed in lower case",
         IDC_KEYPAD_EMAIL,
         {IDC_KEYPAD_CAPS_LOCK, 'A', '@', 'B', '.', 'C'},
         CUser::Email,
         u"a@b.c",
         u"Anna"},
        {"expiry days", IDC_KEYPAD_EXPIRY, {'4', '5'}, CUser::ExpDaysPassw, u"45", u"Anna"},
        {"a new name, checked and stored", IDC_KEYPAD_NAME, {'Z', 'E', 'D'}, CUser::Name, u"ZED", u"ZED"},
        {"password, checked and stored", IDC_KEYPAD_PASSWORD, {'P', 'W', '9'}, CUser::Password, u"PW9", u"Anna"},
        {"numeric password", IDC_KEYPAD_NUMERIC_PASSWORD, {'1', '2', '3'}, CUser::NumericPassword, u"123", u"Anna"},
        {"numeric password: digits only, as typed",
         IDC_KEYPAD_NUMERIC_PASSWORD,
         {'8', 'A', '9'},
         CUser::NumericPassword,
         u"89",
         u"Anna"},
        {"description", IDC_KEYPAD_DESCRIPTION, {'S', ' ', 'B', '2'}, CUser::Description, u"S B2", u"Anna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditUsrDlg& dialog = Open();
        Click(u"       Anna");
        KeypadScript script{c.taps, IDOK};
        RunKeypad(c.button, script);
        ASSERT_TRUE(script.opened);
        EXPECT_EQ(StoredUser(c.name).Get(c.field), c.stored);
        EXPECT_TRUE(dialog.IsModified());
        EXPECT_TRUE(m_messages.Calls().empty());
    }
}

TEST_F(KeypadButtons, TheLevelKeypadStartsWithTheComboText) {
    CEditUsrDlg& dialog = Open();
    CUser anna = StoredUser(u"Anna");
    anna.Set(CUser::Level, u"2");
    m_settings->m_project.m_users.SetUser(anna);
    dialog.ReloadFile();
    Click(u"       Anna");
    ASSERT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level 2 (2)");

    KeypadScript script{{'5'}, IDOK};
    RunKeypad(IDC_KEYPAD_LEVEL, script);

    EXPECT_EQ(script.initial, u"User Level 2 (2)");
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Level), u"5");
}

TEST_F(KeypadButtons, ANameTakenIsRefusedAfterTheKeypadAsWhenTyped) {
    Open();
    Click(u"       Anna");
    KeypadScript script{{IDC_KEYPAD_CAPS_LOCK, 'Z', 'E', 'T', 'A'}, IDOK};  // another user is "zeta"
    RunKeypad(IDC_KEYPAD_NAME, script);
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_TRUE(m_settings->m_project.m_users.Exists(u"Anna"));
    EXPECT_EQ(m_messages.Calls()[0].text, u"User already present");
    EXPECT_EQ(m_dialog->ControlText(IDC_NAME), u"Anna");
}

TEST_F(KeypadButtons, TheSoftInputPanelFollowsTheFocusWhileShowSipIsOn) {
    for (bool showPanel : {true, false}) {
        SCOPED_TRACE(showPanel);
        CEditUsrDlg& dialog = Open(showPanel);
        Click(u"       Anna");
        m_panel.Clear();

        // From the list into the name, then to the description: shown, hidden, shown again.
        QTest::mouseClick(dialog.Control(IDC_NAME), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QTest::mouseClick(dialog.Control(IDC_DESCRIPTION), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        // A combo box shows nothing, and the edit it takes the focus from hides the panel.
        dialog.FocusControl(IDC_LEVEL);

        EXPECT_EQ(m_panel.Calls(), showPanel ? (std::vector<bool>{true, false, true, false}) : std::vector<bool>{});
        EXPECT_TRUE(m_messages.Calls().empty());
    }
}

TEST_F(KeypadButtons, TheKeypadAndTheSoftInputPanelAreNeverShownAtOnce) {
    Open();
    Click(u"       Anna");
    QTest::mouseClick(m_dialog->Control(IDC_DESCRIPTION), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    m_panel.PlaceAt(QRect(0, 400, 800, 200));
    KeypadScript script{{'Q'}, IDOK};
    RunKeypad(IDC_KEYPAD_DESCRIPTION, script);
    ASSERT_TRUE(script.opened);
    EXPECT_TRUE(script.panelHidden);
    EXPECT_TRUE(script.panelRefused);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"Q");
}

TEST_F(KeypadButtons, ThePanelsEnterLeavesTheFieldAsLeavingItDoes) {
    // With the panel shown, Enter commits (or checks) the field and hides the panel; the window stays open
    // either way.
    for (const bool panelShown : {true, false}) {
        SCOPED_TRACE(panelShown);
        CEditUsrDlg& dialog = Open();
        Click(u"       Anna");
        QWidget* field = dialog.Control(IDC_DESCRIPTION);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        m_panel.PlaceAt(panelShown ? QRect(0, 400, 800, 200) : QRect());
        dialog.SetControlText(IDC_DESCRIPTION, u"Shift lead");
        m_panel.Clear();

        QTest::keyClick(field, Qt::Key_Return);

        EXPECT_TRUE(dialog.isVisible());
        if (panelShown) {
            EXPECT_FALSE(field->hasFocus());
            EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"Shift lead");
            EXPECT_TRUE(dialog.IsControlEnabled(IDC_UNDO));
            ASSERT_FALSE(m_panel.Calls().empty());
            EXPECT_FALSE(m_panel.Calls().back());
            // Back into the field: the panel comes again.
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
            EXPECT_TRUE(m_panel.Calls().back());
        } else {
            EXPECT_TRUE(field->hasFocus()) << "without the panel, Enter is no way out of a field";
            EXPECT_TRUE(m_panel.Calls().empty());
        }
        EXPECT_TRUE(m_messages.Calls().empty());
    }
}

}  // namespace
}  // namespace editusr
