// Editing in the main window over the fixture project, driven by real focus changes, key presses and
// clicks: field commits and the three checks with their messages, the focus kept safe across tab
// switches and layouts, the item commands, and the item list kept in step without being rebuilt.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "EditingFixture.h"
#include "EditorTestSupport.h"
#include "editor/ItemList.h"
#include "editor/PageLayout.h"
#include "gui/FileDialogService.h"
#include "gui/RecordingSoftInputPanel.h"
#include "gui/ScriptedFileDialog.h"
#include "gui/SoftInputPanelService.h"

namespace editusr {
namespace {

using namespace testing_editor;

// ----- The focus across tab switches, layouts and the keyboard.

TEST_F(Editing, ATabClickCommitsOrChecksOnlyTheFieldThatHadTheFocus) {
    // One row is one tab click. commits is the number of stores expected from that click, so 0
    // with an expected value means the record must still hold what it held before.
    struct Case {
        const char* what;
        int page;   // the page the field is on
        int field;  // the field that has the focus
        const char16_t* typed;
        int otherPage;  // the tab clicked
        int commits;    // stores of the user (each is a delete and an insert)
        CUser::Field stored;
        const char16_t* expected;
    };
    // The level row types the list text in lower case and expects the bare number 3 in the record,
    // so what is stored is taken from the text and is not the text itself. The rows also leave
    // from all three pages, and expiry and e-mail go back to page 0.
    const Case cases[] = {
        {"unchanged name: checked, nothing stored", 0, IDC_NAME, nullptr, 1, 0, CUser::Name, u"Anna"},
        {"new description", 0, IDC_DESCRIPTION, u"Shift A2", 1, 1, CUser::Description, u"Shift A2"},
        {"new password", 0, IDC_PASSWORD, u"s3cret", 1, 1, CUser::Password, u"s3cret"},
        {"level typed into the combo box", 0, IDC_LEVEL, u"user level 3 (3)", 1, 1, CUser::Level, u"3"},
        {"numeric password", 1, IDC_NUMERIC_PASSWORD, u"4712", 2, 1, CUser::NumericPassword, u"4712"},
        {"expiry days", 1, IDC_EXPIRY, u"90", 0, 1, CUser::ExpDaysPassw, u"90"},
        {"e-mail", 2, IDC_EMAIL, u"anna@line7.example", 0, 1, CUser::Email, u"anna@line7.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset deletes the window before it replaces the settings. The window was built over the
        // old settings object, so the order matters, and a case can't inherit stores or messages
        // from the one before.
        Reset();
        Open();
        Click(u"       Anna");
        ClickPage(*m_dialog, c.page);
        // Without typed text the field merely takes the focus. Leaving it still runs the name
        // check, which must not take Anna's own stored name for a duplicate.
        if (c.typed != nullptr) {
            Type(c.field, c.typed);
        } else {
            m_dialog->FocusControl(c.field);
        }
        // Getting here has moved the focus and typed, which reaches the panel too. Both recorders
        // are emptied and the version is read at this point, so the checks below count the effects
        // of the tab click alone.
        m_panel.Clear();
        m_messages.Clear();
        const uint64_t before = Settings().m_project.m_users.Version();

        ClickPage(*m_dialog, c.otherPage);

        EXPECT_EQ(m_dialog->TabCurrentPage(IDC_TAB), c.otherPage);
        EXPECT_EQ(m_dialog->FocusedControl(), IDC_TAB);
        // The version moves by two for one store, so a single commit gives 2 and a field left
        // unchanged gives 0. A second, superfluous store of the same value would show up as 4,
        // although the stored text would look right.
        EXPECT_EQ(Settings().m_project.m_users.Version() - before, 2u * c.commits);
        EXPECT_EQ(StoredUser(u"Anna").Get(c.stored), c.expected);
        EXPECT_TRUE(Messages().empty());
        // One field lost the focus: the panel was hidden once for an edit, never for the combo box.
        EXPECT_EQ(m_panel.Calls(), std::vector<bool>(c.field == IDC_LEVEL ? 0 : 1, false));
    }
}

// Levels 8 and 1024 are written into the records before the window is created, so it has to show
// values that nobody picked in the combo box. The danger is that going to another page and back
// loses such a text, and the next commit then stores a wrong level.
TEST_F(Editing, ATabSwitchKeepsALevelThatHasNoEntryOfItsOwn) {
    Load();
    CUserGroup maintenance = StoredGroup(u"Maintenance");
    maintenance.Set(CUserGroup::DefLevel, u"8");
    Settings().m_project.m_groups.SetGroup(maintenance);
    CUser zeta = StoredUser(u"zeta");
    zeta.Set(CUser::Level, u"1024");
    Settings().m_project.m_users.SetUser(zeta);
    CEditUsrDlg& dialog = Create();

    Click(u"+ Maintenance");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level 8 (8)");
    Click(u"       zeta");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level Developer (1024)");
    ClickPage(dialog, 1);
    ClickPage(dialog, 0);
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level Developer (1024)");

    // The next commit stores the level shown.
    ClickPage(dialog, 1);
    // The box is on page 1 while the level field is on page 0. The commit therefore has to take
    // the level from a field that is not on the visible page and still arrive at 1024.
    ClickBox(IDC_LOCKED);
    EXPECT_EQ(StoredUser(u"zeta").Get(CUser::Level), u"1024");
    EXPECT_EQ(StoredUser(u"zeta").Get(CUser::CannotBeChanged), u"true");
}

TEST_F(Editing, ArrowKeysShowTheRowTheySelect) {
    CEditUsrDlg& dialog = Open();
    Click(u"+ operators");
    CReportList* list = dialog.List(IDC_ITEM_LIST);
    // The key goes to the list itself. From the group row, one step down reaches the group's first
    // user, Anna, who sorts before zeta, and the fields must follow without a click.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(SelectedRowText(), u"       Anna");
    EXPECT_EQ(dialog.Showing(), Shown::User);
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"Anna");
    EXPECT_EQ(dialog.ControlText(IDC_DESCRIPTION), u"Shift A");

    // Delete acts on the row that is selected and shown.
    ClickButton(IDC_DELETE);
    EXPECT_FALSE(Settings().m_project.m_users.Exists(u"Anna"));
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"zeta"));

    // Up from a user to its group: Add User takes that group.
    Click(u"       zeta");
    // Anna has been deleted by now, so zeta's row is directly below the group's and one step up is
    // enough. With Anna still there the same key would stop at her row.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(dialog.Showing(), Shown::Group);
    ClickButton(IDC_ADD_USER);
    EXPECT_EQ(StoredUser(u"Utente00001").Get(CUser::GroupName), u"operators");
}

// ----- Field commits and checks.

TEST_F(Editing, NameCheck) {
    // nameAfter serves two ends: for an accepted name it is the new key, for a refused one the old
    // key, which must also be back in the field.
    struct Case {
        const char* what;
        int minName;
        const char16_t* row;
        const char16_t* typed;
        const char16_t* message;  // nullptr: none
        MessageIcon icon;
        const char16_t* nameAfter;  // the name the record is stored under afterwards
    };
    // A minimum of 0 still demands one character. The -u minimum counts for users: "Ann" has 3
    // letters and fails at 5, while the group name "X" passes at the same setting. Duplicates are
    // found ignoring case, but the record's own name in other letters is a rename. A duplicate
    // user is reported with the error icon, a duplicate group with none.
    const Case cases[] = {
        {"the own name in other letters: a rename", 0, u"       Anna", u"ANNA", nullptr, MessageIcon::None, u"ANNA"},
        {"a new user name", 0, u"       Anna", u"Annabel", nullptr, MessageIcon::None, u"Annabel"},
        {"an empty user name", 0, u"       Anna", u"", u"Name length must be at least of 1", MessageIcon::Error,
         u"Anna"},
        {"a user name shorter than -u", 5, u"       Anna", u"Ann", u"Name length must be at least of 5",
         MessageIcon::Error, u"Anna"},
        {"another user's exact name", 0, u"       Anna", u"zeta", u"User already present", MessageIcon::Error, u"Anna"},
        {"another user's name in other letters", 0, u"       Anna", u"ZETA", u"User already present",
         MessageIcon::Error, u"Anna"},
        {"an empty group name", 0, u"+ operators", u"", u"Name length must be at least of 1", MessageIcon::Error,
         u"operators"},
        {"a one-letter group name with -u 5", 5, u"+ operators", u"X", nullptr, MessageIcon::None, u"X"},
        {"another group's exact name", 0, u"+ operators", u"Empty", u"Group already present", MessageIcon::None,
         u"operators"},
        {"another group's name in other letters", 0, u"+ Empty", u"OPERATORS", u"Group already present",
         MessageIcon::None, u"Empty"},
        {"the own group name in other letters: a rename", 0, u"+ operators", u"Operators", nullptr, MessageIcon::None,
         u"Operators"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Open(false, c.minName, 0);
        Click(c.row);
        // Group rows start with a plus and user rows with spaces, so the first character of the
        // row tells which collection to look in.
        const bool group = c.row[0] == u'+';
        Type(IDC_NAME, c.typed);
        // The description is on the same page as the name, so this click does nothing but take the
        // focus away, and that is what starts the check.
        ClickInto(IDC_DESCRIPTION);

        EXPECT_EQ(Messages(), c.message ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{});
        if (c.message) {
            EXPECT_EQ(m_messages.Calls()[0].icon, c.icon);
        }
        // Exists compares the exact letters. That is why the rename from Anna to ANNA can be told
        // from a name left as it was.
        EXPECT_TRUE(group ? Settings().m_project.m_groups.Exists(c.nameAfter)
                          : Settings().m_project.m_users.Exists(c.nameAfter));
        if (c.message) {
            EXPECT_EQ(m_dialog->ControlText(IDC_NAME), c.nameAfter) << "the old name is back";
        }
        // This runs for refused names as well: a refusal must leave the working copies and the
        // rows as they were, not just the stored record.
        ExpectInStep();
    }
}

// After a rename that changes only the letter case, later commits must find the record under its
// new spelling. If one still used the old key, the old record could come back or the users could
// lose their group, so the result is read from a saved file and not just from memory.
TEST_F(Editing, ARenameInOtherLettersKeepsTheRecordInItsGroupThroughLaterCommits) {
    struct Case {
        const char* what;
        const char16_t* row;
        const char16_t* typed;
        std::vector<int> commits;  // a check box is clicked; into an edit a digit is typed and left
        std::vector<std::u16string> saved;
        std::vector<std::u16string> gone;
    };
    // The check box clicked twice makes a second commit follow the first, since a stale key may do
    // harm only then. For the groups, saved lists the users too, because their group name has to
    // take the new spelling.
    const Case cases[] = {
        {"user, a check box twice",
         u"       Anna",
         u"anna",
         {IDC_MUST_CHANGE_PASSWORD, IDC_MUST_CHANGE_PASSWORD},
         {u"operators\\anna", u"operators\\zeta"},
         {u"operators\\Anna"}},
        {"user, one edit", u"       zeta", u"Zeta", {IDC_EXPIRY}, {u"operators\\Zeta"}, {u"operators\\zeta"}},
        {"user, a check box and an edit",
         u"       Anna",
         u"ANNA",
         {IDC_LOCKED, IDC_AUTO_LOGOFF},
         {u"operators\\ANNA"},
         {u"operators\\Anna"}},
        {"group, a check box",
         u"+ operators",
         u"Operators",
         {IDC_ENABLE_AUTO_LOGOFF},
         {u"Operators|logon.bas", u"Operators\\Anna", u"Operators\\zeta"},
         {u"operators|logon.bas"}},
        {"group, a check box and an edit",
         u"+ operators",
         u"OPERATORS",
         {IDC_ENABLE_AUTO_LOGOFF, IDC_EXPIRY},
         {u"OPERATORS|logon.bas", u"OPERATORS\\Anna", u"OPERATORS\\zeta"},
         {u"operators|logon.bas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Load();
        CUserGroup operators = StoredGroup(u"operators");
        // SavedRecords writes a group as its name and its logon script. With a script set,
        // "Operators|logon.bas" proves that the renamed group kept its contents and was not made
        // anew with defaults.
        operators.Set(CUserGroup::LogonScript, u"logon.bas");
        Settings().m_project.m_groups.SetGroup(operators);
        CEditUsrDlg& dialog = Create();
        m_messages.Clear();

        Click(c.row);
        Type(IDC_NAME, c.typed);
        // The name still has the focus here, so this click commits the rename, and it also brings
        // up the page with the controls used next.
        ClickPage(dialog, 1);
        for (int id : c.commits) {
            // ControlAs gives null when the control is of another type, which separates the check
            // boxes from the edits without a second column in the table.
            if (m_dialog->ControlAs<QCheckBox>(id) != nullptr) {
                ClickBox(id);
            } else {
                Type(id, u"7");
                // Leaving for page 0 commits the digit, and coming back makes the controls of page
                // 1 reachable for the next id in the list.
                ClickPage(dialog, 0);
                ClickPage(dialog, 1);
            }
        }

        EXPECT_TRUE(Messages().empty());
        EXPECT_EQ(dialog.ControlText(IDC_NAME), c.typed);
        ExpectInStep();
        const std::vector<std::u16string> saved = SavedRecords();
        // The expected records are looked up one by one, since the file also holds the project's
        // other groups and users.
        for (const std::u16string& record : c.saved) {
            EXPECT_NE(std::find(saved.begin(), saved.end(), record), saved.end()) << Utf16ToUtf8(record);
        }
        // The search is by exact letters, so "operators\anna" in the file does not hide a leftover
        // "operators\Anna".
        for (const std::u16string& record : c.gone) {
            EXPECT_EQ(std::find(saved.begin(), saved.end(), record), saved.end()) << Utf16ToUtf8(record);
        }
    }
}

// Names that differ only in case may come in with the records, although the name check would
// refuse to create them by typing.
TEST_F(Editing, AFileWithNamesEqualIgnoringCaseIsShownAndTheirNamesStayApart) {
    Load();
    CUserGroup second = StoredGroup(u"Empty");
    second.Set(CUserGroup::Name, u"EMPTY");
    // Names are keys by their exact letters, so storing the copy under EMPTY adds a second group
    // beside Empty and replaces nothing. BOB is added beside bob in the same way.
    Settings().m_project.m_groups.SetGroup(second);
    CUser twin = StoredUser(u"bob");
    twin.Set(CUser::Name, u"BOB");
    Settings().m_project.m_users.SetUser(twin);
    CEditUsrDlg& dialog = Create();

    Click(u"+ EMPTY");
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"EMPTY");
    Click(u"       BOB");
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"BOB");
    // Neither takes the other's name in a third spelling.
    Type(IDC_NAME, u"Bob");
    ClickInto(IDC_DESCRIPTION);
    // For the record BOB, the text "Bob" would by itself be a rename in other letters. It is
    // refused because it also equals bob ignoring case, so the check has to look past the record's
    // own name at the others.
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"User already present"});
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"BOB"));
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"bob"));
    ExpectInStep();
}

TEST_F(Editing, RenamedUserAndGroupRows) {
    CEditUsrDlg& dialog = Open();
    Click(u"       zeta");
    // Alf sorts before Anna, whereas zeta was last in the group, so the row has to move and not
    // just change its text.
    Type(IDC_NAME, u"Alf");
    ClickInto(IDC_DESCRIPTION);
    ExpectInStep();
    EXPECT_EQ(SelectedRowText(), u"(none)") << "a renamed user's row is not selected";
    // The rename writes the time of the commit into TimePassword although the password was not
    // touched. A commit of the e-mail alone leaves that time as it is, as the password test shows.
    EXPECT_EQ(StoredUser(u"Alf").Get(CUser::TimePassword), kNowStamp);

    // A group renamed takes its users in every letter case; its row is selected under the new name.
    CUser bob = StoredUser(u"bob");
    // The user's record now spells the group differently from the group's own record. Matching by
    // exact letters would leave bob behind when the group is renamed.
    bob.Set(CUser::GroupName, u"MAINTENANCE");
    Settings().m_project.m_users.SetUser(bob);
    Click(u"+ Maintenance");
    Type(IDC_NAME, u"Service");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_EQ(StoredUser(u"bob").Get(CUser::GroupName), u"Service");
    EXPECT_EQ(StoredUser(u"a+b").Get(CUser::GroupName), u"Service");
    EXPECT_FALSE(Settings().m_project.m_groups.Exists(u"Maintenance"));
    // Groups sort ignoring case: "Service" comes after "operators", although a capital S has a
    // lower code than a small o. The users stay below their group in the same kind of order.
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"+ Empty", u"+ operators", u"       Alf", u"       Anna",
                                                   u"+ Service", u"       a+b", u"       bob"}));
    EXPECT_EQ(SelectedRowText(), u"+ Service");

    // Only the letter case: a rename all the same, the users go along.
    Type(IDC_NAME, u"SERVICE");
    ClickInto(IDC_DESCRIPTION);
    // The old spelling must be gone as well. Were the new key stored without deleting the old one,
    // both groups would exist, because keys differ by case.
    EXPECT_TRUE(Settings().m_project.m_groups.Exists(u"SERVICE"));
    EXPECT_FALSE(Settings().m_project.m_groups.Exists(u"Service"));
    EXPECT_EQ(SelectedRowText(), u"+ SERVICE");
    ExpectInStep();
    EXPECT_TRUE(dialog.IsModified());
}

// There are three outcomes: stored without a word, stored with a message, and refused with the old
// text put back. A message alone therefore doesn't tell whether the text was taken, and the stored
// column has to.
TEST_F(Editing, DescriptionCheck) {
    struct Case {
        const char* what;
        bool checkDescriptions;
        int minName;
        const char16_t* row;
        const char16_t* typed;
        std::vector<std::u16string> messages;
        MessageIcon icon;
        const char16_t* stored;
    };
    const std::u16string inProject =
        u"Description already present in Quellant Project\nThis may be cause Quellant to reject User";
    // With -e on, a text that is too short or listed in the project is reported and kept; one that
    // a user already has is refused. Both comparisons ignore case, as "line seven" and "SHIFT Z"
    // show. A group's description is compared with those of the users too. The length comes from
    // -u, so "ab" with 2 letters fails at 5.
    const Case cases[] = {
        {"-e off, -u 5: a short description", false, 5, u"       Anna", u"ab", {}, MessageIcon::None, u"ab"},
        {"-e off: another user's description", false, 0, u"       Anna", u"shift z", {}, MessageIcon::None, u"shift z"},
        {"-e, -u 5: a short one is said and stored",
         true,
         5,
         u"       Anna",
         u"ab",
         {u"Description length must be at least of 5"},
         MessageIcon::Error,
         u"ab"},
        {"-e: listed in the project: warned and stored",
         true,
         0,
         u"       Anna",
         u"line seven",
         {inProject},
         MessageIcon::Warning,
         u"line seven"},
        {"-e: another user's description",
         true,
         0,
         u"       Anna",
         u"SHIFT Z",
         {u"Description already present in Runtime Users"},
         MessageIcon::Error,
         u"Shift A"},
        {"-e: a group with a user's description",
         true,
         0,
         u"+ operators",
         u"Shift A",
         {u"Description already present in Runtime Users"},
         MessageIcon::Error,
         u"Line operators"},
        {"-e: a new description",
         true,
         0,
         u"       Anna",
         u"Shift A, line 7",
         {},
         MessageIcon::None,
         u"Shift A, line 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Load(c.checkDescriptions, c.minName, 0);
        // This entry is what the "line seven" case runs into. It is put in before the window
        // exists and differs from the typed text in its capitals.
        Settings().m_project.m_descriptions.Add(u"Line Seven");
        Create();
        m_messages.Clear();
        Click(c.row);
        const bool group = c.row[0] == u'+';
        Type(IDC_DESCRIPTION, c.typed);
        ClickInto(IDC_NAME);

        EXPECT_EQ(Messages(), c.messages);
        if (!c.messages.empty()) {
            EXPECT_EQ(m_messages.Calls()[0].icon, c.icon);
        }
        // Only the description was edited, so the name in the field is still the key of the
        // record, for a user as for a group.
        const std::u16string name = m_dialog->ControlText(IDC_NAME);
        EXPECT_EQ(group ? StoredGroup(name).Get(CUserGroup::Description) : StoredUser(name).Get(CUser::Description),
                  c.stored);
        // The field has to agree with the record in all outcomes: after a refusal it shows the old
        // text again, after a mere warning the new one.
        EXPECT_EQ(m_dialog->ControlText(IDC_DESCRIPTION), c.stored);
    }
}

// The minimum password length is 4 here. The steps build on each other: the text refused in one
// step is still in the field when the next one types over it.
TEST_F(Editing, PasswordCheckAndTimePassword) {
    CEditUsrDlg& dialog = Open(false, 0, 4);
    Click(u"       Anna");
    // StoredUser returns a record by value, so the stamp is copied into a string that outlives the
    // temporary and can be compared after the commits.
    const std::u16string stamp(StoredUser(u"Anna").Get(CUser::TimePassword));

    // Only the e-mail: the password's time stays.
    ClickPage(dialog, 2);
    Type(IDC_EMAIL, u"anna@line7.example");
    ClickPage(dialog, 0);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Email), u"anna@line7.example");
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::TimePassword), stamp);

    // Too short: said, and nothing stored; the field keeps the text.
    Type(IDC_PASSWORD, u"abc");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_EQ(Messages(), std::vector<std::u16string>{u"Password length must be at least of 4"});
    EXPECT_EQ(m_messages.Calls()[0].icon, MessageIcon::Error);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"secret");
    // This differs from the name check, which puts the old value back: here the field and the
    // record disagree until a password is accepted.
    EXPECT_EQ(dialog.ControlText(IDC_PASSWORD), u"abc");

    // Long enough: stored with the time of the change.
    m_messages.Clear();
    Type(IDC_PASSWORD, u"abcd");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"abcd");
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::TimePassword), kNowStamp);

    // Empty is always accepted.
    Type(IDC_PASSWORD, u"");
    // Type sends a Backspace over the selected text when it is given nothing to type. The empty
    // password passes although 0 is below the minimum of 4.
    ClickInto(IDC_DESCRIPTION);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"");
}

// An empty name with a minimum of 5 would give a message if the focus went to another field. Going
// to Cancel must not, or the user could not get out of a half-typed name.
TEST_F(Editing, LeavingANameForCancelChecksNothing) {
    CEditUsrDlg& dialog = Open(false, 5, 0);
    Click(u"       Anna");
    Type(IDC_NAME, u"");
    // The focus is moved by call and not by a click, so the cancel command itself does not run and
    // the window can still be examined.
    dialog.FocusControl(IDCANCEL);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"Anna"));
}

TEST_F(Editing, CheckBoxesAndLevelBoxesCommitWhenClicked) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    ClickPage(dialog, 1);
    const struct {
        int box;
        CUser::Field field;
    } boxes[] = {
        {IDC_DISABLED, CUser::AccDisabled},  // stored as "TRUE", which shows unchecked: a click checks it
        {IDC_LOCKED, CUser::CannotBeChanged},
        {IDC_ENABLE_AUTO_LOGOFF, CUser::EnableAutoLogoff},
        {IDC_MUST_CHANGE_PASSWORD, CUser::MustChangePassword},
        {IDC_CANNOT_CHANGE_PASSWORD, CUser::CannotChangePassword},
    };
    for (const auto& b : boxes) {
        // The state is read from the window and not from the record, because a stored "TRUE" shows
        // as unchecked. Whatever was stored before, the click must leave "true" or "false" in
        // small letters.
        const bool wasChecked = dialog.IsControlChecked(b.box);
        ClickBox(b.box);
        EXPECT_EQ(StoredUser(u"Anna").Get(b.field), wasChecked ? u"false" : u"true") << b.box;
    }
    // Anna's mask 65536 is box 1 alone; box 16 added gives bits 16 and 31.
    ClickBox(IDC_LEVEL_BOX_LAST);
    // Box n stands for bit 15 + n, so the first box is 65536 and the last is 2147483648. Together
    // they make 2147549184, and clearing both afterwards gives 0.
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::AccessLevel), u"2147549184");
    EXPECT_EQ(dialog.AccessMaskText(), u"2147549184");
    ClickBox(IDC_LEVEL_BOX_FIRST);
    ClickBox(IDC_LEVEL_BOX_LAST);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::AccessLevel), u"0");
    EXPECT_TRUE(dialog.IsModified());
}

// The boxes show just the upper 16 of the 32 bits. A mask built from the boxes alone would lose
// the lower half, so a click may change its own bit and must carry over the rest of the stored
// number.
TEST_F(Editing, AMaskChangesOnlyInTheBitsOfTheBoxesClicked) {
    struct Case {
        const char* what;
        const char16_t* row;
        const char16_t* stored;
        std::vector<int> boxes;  // level boxes clicked, 1 to 16
        const char16_t* expected;
    };
    // Box 1 is worth 65536: 4294967295 less 65536 is 4294901759. Box 2 is worth 131072, which
    // leaves 4294836223. Box 16 adds 2147483648 to 131071 and gives 2147614719. The text with a
    // leading blank must come back character for character while no box is clicked.
    const Case cases[] = {
        {"a user looked at: all 32 bits kept", u"       Anna", u"4294967295", {}, u"4294967295"},
        {"box 1 cleared: the low bits stay", u"       Anna", u"4294967295", {1}, u"4294901759"},
        {"box 1 clicked twice", u"       Anna", u"4294967295", {1, 1}, u"4294967295"},
        {"box 16 set beside low bits", u"       Anna", u"131071", {16}, u"2147614719"},
        {"a text that is no number, looked at", u"       Anna", u" 65536", {}, u" 65536"},
        {"a group looked at", u"+ operators", u"4294967295", {}, u"4294967295"},
        {"a group's box 2 cleared", u"+ operators", u"4294967295", {2}, u"4294836223"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Load();
        const bool group = c.row[0] == u'+';
        if (group) {
            CUserGroup operators = StoredGroup(u"operators");
            operators.Set(CUserGroup::DefAccLevel, c.stored);
            Settings().m_project.m_groups.SetGroup(operators);
        } else {
            CUser anna = StoredUser(u"Anna");
            anna.Set(CUser::AccessLevel, c.stored);
            Settings().m_project.m_users.SetUser(anna);
        }
        CEditUsrDlg& dialog = Create();
        Click(c.row);
        ClickPage(dialog, 1);
        // Into a field and out again: a commit that changes nothing.
        dialog.FocusControl(IDC_EXPIRY);
        ClickInto(IDC_AUTO_LOGOFF);
        // The ids of the 16 boxes follow one another, so box 1 is IDC_LEVEL_BOX_FIRST and box 16
        // is 15 further on.
        for (int n : c.boxes) ClickBox(IDC_LEVEL_BOX_FIRST + n - 1);
        ClickPage(dialog, 0);

        EXPECT_EQ(group ? StoredGroup(u"operators").Get(CUserGroup::DefAccLevel)
                        : StoredUser(u"Anna").Get(CUser::AccessLevel),
                  c.expected);
        // This holds for the rows without clicked boxes too: leaving the expiry field commits the
        // record and marks the project as modified, even though the mask is the same.
        EXPECT_TRUE(dialog.IsModified());
    }
}

TEST_F(Editing, ANewRecordShowsWhatIsStored) {
    for (int button : {IDC_ADD_GROUP, IDC_ADD_USER}) {
        SCOPED_TRACE(button == IDC_ADD_GROUP ? "group" : "user");
        Reset();
        CEditUsrDlg& dialog = Open();
        // A group is selected for both buttons, because Add User takes the group of the new user
        // from the selected row.
        Click(u"+ operators");
        ClickButton(button);
        const bool group = button == IDC_ADD_GROUP;
        const std::u16string name = group ? u"Gruppo00001" : u"Utente00001";
        // The record is fetched anew at each call, so the same helper gives the values before and
        // after the commit. The text is copied because the record is a temporary.
        auto stored = [&](CUserGroup::Field groupField, CUser::Field userField) {
            return std::u16string(group ? StoredGroup(name).Get(groupField) : StoredUser(name).Get(userField));
        };
        const std::u16string mask = stored(CUserGroup::DefAccLevel, CUser::AccessLevel);
        const std::u16string expiry = stored(CUserGroup::ExpiringDaysPassword, CUser::ExpDaysPassw);
        // The expected boxes are derived from the mask remembered from the new record, not from
        // what is stored at the time of the call. The second call would thus notice a commit that
        // altered the mask.
        auto expectShown = [&] {
            const LevelBoxes boxes = MaskToBoxes(mask);
            for (int n = 1; n <= 16; ++n)
                EXPECT_EQ(dialog.IsControlChecked(IDC_LEVEL_BOX_FIRST + n - 1), boxes[n - 1]) << n;
            EXPECT_EQ(dialog.ControlText(IDC_EXPIRY), expiry);
        };
        expectShown();

        // A commit stores what is shown; shown again, it looks the same.
        ClickPage(dialog, 1);
        dialog.FocusControl(IDC_EXPIRY);
        ClickInto(IDC_AUTO_LOGOFF);
        EXPECT_EQ(stored(CUserGroup::DefAccLevel, CUser::AccessLevel), mask);
        EXPECT_EQ(stored(CUserGroup::ExpiringDaysPassword, CUser::ExpDaysPassw), expiry);
        // Selecting another record and coming back makes the window fill its fields again from the
        // record, so the last check does not just see the controls as they were left.
        Click(u"       zeta");
        Click(group ? u"+ Gruppo00001" : u"       Utente00001");
        expectShown();
    }
}

// A commit of one field must carry along the values of the record that were not edited. Both
// script values are stored before the window is created, and the description is changed merely to
// cause a commit.
TEST_F(Editing, ScriptFieldsStayAsAnotherToolStoredThem) {
    Load();
    CUser anna = StoredUser(u"Anna");
    anna.Set(CUser::LogonScript, u"logon.bas");
    anna.Set(CUser::SynopticStyleSuorce, u"night");
    Settings().m_project.m_users.SetUser(anna);
    Create();
    Click(u"       Anna");
    Type(IDC_DESCRIPTION, u"Shift A, line 7");
    ClickInto(IDC_NAME);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::LogonScript), u"logon.bas");
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::SynopticStyleSuorce), u"night");
}

// ----- Item commands.

TEST_F(Editing, NewUserInTheSelectedGroupWithTheFirstFreeName) {
    Load();
    // Number 1 is taken by its exact name and number 2 by a name in small letters and in another
    // group. The search for a free name ignores case and group, so the next user gets 00003.
    Settings().m_project.m_users.SetUser(CRecordEditor::NewUserRecord(u"Utente00001", u"operators", kTestNow));
    Settings().m_project.m_users.SetUser(CRecordEditor::NewUserRecord(u"utente00002", u"Empty", kTestNow));
    CEditUsrDlg& dialog = Create();
    Click(u"+ operators");
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_ADD_USER));
    ClickButton(IDC_ADD_USER);

    const CUser user = StoredUser(u"Utente00003");
    EXPECT_EQ(user.Get(CUser::GroupName), u"operators");
    // The stamp of a new record has no leading zeros, 9:5:7, while a commit that sets the time
    // writes 09:05:07. The two forms also tell below which of the two wrote the value.
    EXPECT_EQ(user.Get(CUser::TimePassword), u"2026-12-16T9:5:7Z");
    EXPECT_EQ(SelectedRowText(), u"       Utente00003");
    // The new row must be somewhere below its group's row. Its text alone would not show that it
    // was put in the right place.
    EXPECT_LT(FindRow(dialog, u"+ operators"), dialog.ListSelectedRow(IDC_ITEM_LIST));
    EXPECT_EQ(dialog.FocusedControl(), IDC_ITEM_LIST);
    EXPECT_EQ(dialog.Showing(), Shown::User);
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"Utente00003");
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"Get Group Level (-1)");
    EXPECT_TRUE(dialog.IsModified());
    ExpectInStep();

    // The first commit keeps what the record holds and the fields show, with the stamp of the creation.
    Type(IDC_DESCRIPTION, u"Night shift");
    ClickInto(IDC_NAME);
    const CUser committed = StoredUser(u"Utente00003");
    EXPECT_EQ(committed.Get(CUser::Description), u"Night shift");
    // A new user's mask has all 32 bits set. Committing another field must not cut it down to the
    // 16 bits that have boxes.
    EXPECT_EQ(committed.Get(CUser::AccessLevel), u"4294967295");
    // The form without zeros is still there, so the commit of the description has not written the
    // password's time again.
    EXPECT_EQ(committed.Get(CUser::TimePassword), u"2026-12-16T9:5:7Z");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Editing, NewUserTakesTheGroupOfTheSelectedRowFromTheList) {
    // The command is called as it stands, also where its button is disabled (a user shown, no row).
    struct Case {
        const char* what;
        const char16_t* row;  // nullptr: no row selected
        std::u16string_view group;
        std::u16string_view selected;
    };
    // With bob's row selected the new user gets "Maintenance", the spelling of the group row, and
    // not the "MAINTENANCE" of bob's record. Without a selected row the user is stored with an
    // empty group and gets no row.
    const Case cases[] = {
        {"a group row", u"+ Maintenance", u"Maintenance", u"       Utente00001"},
        {"a user row: the group it is listed under", u"       bob", u"Maintenance", u"       Utente00001"},
        {"no row: no group, and no row for the new user", nullptr, u"", u"(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Load();
        // bob's record spells his group in other letters; the list has the group row's spelling.
        CUser bob = StoredUser(u"bob");
        bob.Set(CUser::GroupName, u"MAINTENANCE");
        Settings().m_project.m_users.SetUser(bob);
        CEditUsrDlg& dialog = Create();
        if (c.row != nullptr) Click(c.row);

        dialog.NewUser();
        EXPECT_EQ(StoredUser(u"Utente00001").Get(CUser::GroupName), c.group);
        EXPECT_EQ(SelectedRowText(), c.selected);
        EXPECT_EQ(dialog.Showing(), Shown::User);
        // In the case without a group the user is in the collection but not in the list. That
        // still counts as in step, because a rebuilt list would leave the user out as well.
        ExpectInStep();
    }
}

TEST_F(Editing, NewGroupShowsItsDefaults) {
    CEditUsrDlg& dialog = Open();
    ClickButton(IDC_ADD_GROUP);
    EXPECT_TRUE(Settings().m_project.m_groups.Exists(u"Gruppo00001"));
    EXPECT_EQ(StoredGroup(u"Gruppo00001").Get(CUserGroup::DefLevel), u"0");
    EXPECT_EQ(SelectedRowText(), u"+ Gruppo00001");
    EXPECT_EQ(dialog.Showing(), Shown::Group);
    EXPECT_EQ(dialog.ControlText(IDC_LEVEL), u"User Level 0 (0)");
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_ADD_USER));
    EXPECT_TRUE(dialog.IsModified());
    ExpectInStep();

    // Nothing is clicked in between, so this shows that the row selected by the command itself is
    // good enough for Add User to work on.
    ClickButton(IDC_ADD_USER);
    EXPECT_EQ(StoredUser(u"Utente00001").Get(CUser::GroupName), u"Gruppo00001");
    ExpectInStep();
}

TEST_F(Editing, NoNewGroupWhenEveryNumberIsTaken) {
    Load();
    // The precision of 5 pads with zeros: 1 gives Gruppo00001 and 99998 gives Gruppo99998. Leaving
    // out a single number would give the command a free name.
    for (int n = 1; n <= 99998; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Gruppo%.5d", n);
        Settings().m_project.m_groups.SetGroup(CRecordEditor::NewGroupRecord(ToU16(name)));
    }
    CEditUsrDlg& dialog = Create();
    // The count is taken after the window is shown and before the click, so it also covers the
    // project's own groups and not just the ones added here.
    const size_t groups = Settings().m_project.m_groups.GetCount();
    ClickButton(IDC_ADD_GROUP);
    // The size is asserted, which ends the test on failure, because the next line reads the first
    // message.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], u"No free name is left: the numbers 1 to 99998 are all in use");
    EXPECT_EQ(Settings().m_project.m_groups.GetCount(), groups);
    EXPECT_FALSE(dialog.IsModified());
    EXPECT_EQ(dialog.Showing(), Shown::Start);
}

// Deleting a user goes by exact letters and must spare the twin; deleting a group takes its users
// with it. The twin is deleted first, so bob is still there to go with the group.
TEST_F(Editing, DeleteAGroupWithItsUsersAndAUserByExactName) {
    Load();
    CUser other = StoredUser(u"bob");
    other.Set(CUser::Name, u"BOB");
    Settings().m_project.m_users.SetUser(other);
    CEditUsrDlg& dialog = Create();

    Click(u"       BOB");
    ClickButton(IDC_DELETE);
    EXPECT_FALSE(Settings().m_project.m_users.Exists(u"BOB"));
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"bob"));
    // After a delete no neighbouring row takes over: nothing is selected or shown, so a second
    // press of Delete can't hit a record that nobody chose.
    EXPECT_EQ(dialog.Showing(), Shown::Nothing);
    EXPECT_TRUE(dialog.IsModified());
    ExpectInStep();

    Click(u"+ Maintenance");
    ClickButton(IDC_DELETE);
    EXPECT_FALSE(Settings().m_project.m_groups.Exists(u"Maintenance"));
    EXPECT_FALSE(Settings().m_project.m_users.Exists(u"bob"));
    EXPECT_FALSE(Settings().m_project.m_users.Exists(u"a+b"));
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"+ Empty", u"+ operators", u"       Anna", u"       zeta"}));
    EXPECT_EQ(SelectedRowText(), u"(none)");
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_DELETE));
    EXPECT_EQ(ShownFieldControls(dialog), std::set<int>());
}

TEST_F(Editing, AClickActsOnTheRowUnderThePointerWhenPressed) {
    CEditUsrDlg& dialog = Open();
    // The rename moves a+b's row below bob's while the press on bob's row takes the focus.
    Click(u"       a+b");
    Type(IDC_NAME, u"zz");
    // FindRow runs before the press, while the name is still uncommitted and bob is one row below
    // a+b. The commit then moves bob up by one and puts zz at that index, so looking the index up
    // after the commit would pick zz.
    ClickRow(dialog, FindRow(dialog, u"       bob"));
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"bob");
    EXPECT_EQ(SelectedRowText(), u"       bob");
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"zz"));
    ExpectInStep();

    // A press on the renamed record's own row: the record renamed stays shown.
    Click(u"       zeta");
    Type(IDC_NAME, u"Zed");
    // The row is still found under the old name, since the rename is not committed until the press
    // takes the focus. Afterwards that name no longer exists, and the click must lead to Zed
    // instead of to a record that can't be found.
    ClickRow(dialog, FindRow(dialog, u"       zeta"));
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"Zed");
    EXPECT_EQ(dialog.Showing(), Shown::User);
    EXPECT_TRUE(Messages().empty());
    ExpectInStep();
}

// Group rows begin with a plus, so a plus further on in a user's name must not make the row count
// as a group.
TEST_F(Editing, AUserNamedWithAPlusIsAUser) {
    CEditUsrDlg& dialog = Open();
    Click(u"       a+b");
    EXPECT_EQ(dialog.Showing(), Shown::User);
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"a+b");
}

// Reload brings back what was deleted and leaves committed edits alone. The test needs one of
// each: zeta deleted, and Anna's e-mail committed by leaving its page.
TEST_F(Editing, ReloadBringsDeletedRecordsBackAndKeepsChanges) {
    CEditUsrDlg& dialog = Open();
    Click(u"       zeta");
    ClickButton(IDC_DELETE);
    Click(u"       Anna");
    ClickPage(dialog, 2);
    Type(IDC_EMAIL, u"anna@line7.example");
    ClickPage(dialog, 0);
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_RESTORE));

    // The command is called directly, so the focus plays no part in it, and the messages stay
    // empty because no check has anything to refuse.
    dialog.ReloadFile();
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"zeta"));
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Email), u"anna@line7.example");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(SelectedRowText(), u"(none)");
    EXPECT_EQ(dialog.Showing(), Shown::Nothing);
    // The modified mark is cleared even though Anna's changed e-mail is kept. The Restore button
    // is tested for being disabled and for being hidden, which are two separate states.
    EXPECT_FALSE(dialog.IsModified());
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_RESTORE));
    EXPECT_FALSE(dialog.IsControlShown(IDC_RESTORE));
    ExpectInStep();
}

}  // namespace
}  // namespace editusr
