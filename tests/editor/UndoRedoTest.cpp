// Undo and redo in the main window, driven by real clicks and keys: each kind of edit taken back and done
// again, with the list, the selection and the fields following; what is typed committed before it is
// undone; the modified state following the saved state; and random edits, undos and redos keeping the
// list equal to a rebuilt one.

#include <QLineEdit>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "EditingFixture.h"
#include "EditorTestSupport.h"

namespace editusr {
namespace {

using namespace testing_editor;

class UndoRedo : public Editing {
protected:
    using Records = std::pair<std::vector<std::u16string>, std::vector<std::u16string>>;
    Records Stored() const { return {Entries(Settings().m_project.m_users), Entries(Settings().m_project.m_groups)}; }

    // The name field as the row of its record reads, "(none)" while no record is shown.
    std::u16string ShownName() const {
        switch (m_dialog->Showing()) {
            case Shown::Group:
                return kGroupRowPrefix + m_dialog->ControlText(IDC_NAME);
            case Shown::User:
                return kUserRowPrefix + m_dialog->ControlText(IDC_NAME);
            default:
                return u"(none)";
        }
    }

    void PressKeys(int key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : m_dialog.data(), static_cast<Qt::Key>(key), modifiers);
    }
};

TEST_F(UndoRedo, EachKindOfEditIsOneStepBackAndForth) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        // What the window shows after the undo and after the redo: the selected row ("(none)" for no
        // record shown) and the name field.
        const char16_t* undoneRow;
        const char16_t* redoneRow;
    };
    const Case cases[] = {
        {"a field commit",
         [this] {
             Click(u"       Anna");
             Type(IDC_DESCRIPTION, u"Night shift");
             ClickInto(IDC_PASSWORD);
         },
         u"       Anna", u"       Anna"},
        {"a check box",
         [this] {
             Click(u"       Anna");
             ClickPage(*m_dialog, 1);
             ClickBox(IDC_LOCKED);
         },
         u"       Anna", u"       Anna"},
        {"a level box",
         [this] {
             Click(u"       zeta");
             ClickPage(*m_dialog, 1);
             ClickBox(IDC_LEVEL_BOX_FIRST + 4);
         },
         u"       zeta", u"       zeta"},
        {"a new group", [this] { ClickButton(IDC_ADD_GROUP); }, u"(none)", u"+ Gruppo00001"},
        {"a new user",
         [this] {
             Click(u"+ operators");
             ClickButton(IDC_ADD_USER);
         },
         u"(none)", u"       Utente00001"},
        {"a deleted user",
         [this] {
             Click(u"       bob");
             ClickButton(IDC_DELETE);
         },
         u"       bob", u"(none)"},
        {"a deleted group with its users",
         [this] {
             Click(u"+ Maintenance");
             ClickButton(IDC_DELETE);
         },
         u"+ Maintenance", u"(none)"},
        {"a renamed user",
         [this] {
             Click(u"       zeta");
             Type(IDC_NAME, u"Alf");
             ClickInto(IDC_DESCRIPTION);
         },
         u"       zeta", u"       Alf"},
        {"a renamed group with its users",
         [this] {
             Click(u"+ Maintenance");
             Type(IDC_NAME, u"Service");
             ClickInto(IDC_DESCRIPTION);
         },
         u"+ Maintenance", u"+ Service"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        CEditUsrDlg& dialog = Open();
        EXPECT_FALSE(dialog.IsControlEnabled(IDC_UNDO));
        EXPECT_FALSE(dialog.IsControlEnabled(IDC_REDO));
        const Records loaded = Stored();
        c.edit();
        const Records edited = Stored();
        ASSERT_NE(edited, loaded);
        EXPECT_TRUE(dialog.IsControlEnabled(IDC_UNDO));

        ClickButton(IDC_UNDO);
        EXPECT_EQ(Stored(), loaded);
        ExpectInStep();
        EXPECT_EQ(SelectedRowText(), c.undoneRow);
        EXPECT_EQ(ShownName(), c.undoneRow);
        EXPECT_FALSE(dialog.IsModified()) << "back at the loaded state";
        EXPECT_FALSE(dialog.IsControlEnabled(IDC_UNDO));
        EXPECT_TRUE(dialog.IsControlEnabled(IDC_REDO));

        ClickButton(IDC_REDO);
        EXPECT_EQ(Stored(), edited);
        ExpectInStep();
        EXPECT_EQ(SelectedRowText(), c.redoneRow);
        EXPECT_EQ(ShownName(), c.redoneRow);
        EXPECT_TRUE(dialog.IsModified());
        EXPECT_TRUE(dialog.IsControlEnabled(IDC_UNDO));
        EXPECT_FALSE(dialog.IsControlEnabled(IDC_REDO));
    }
}

TEST_F(UndoRedo, TheKeysCommitWhatIsTypedThenUndoIt) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    const std::u16string stored(StoredUser(u"Anna").Get(CUser::Description));
    Type(IDC_DESCRIPTION, u"Typed, not left");

    // The edit's own undo would take back the typing only; here the commit is undone.
    PressKeys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Description), stored);
    EXPECT_EQ(dialog.ControlText(IDC_DESCRIPTION), stored);
    EXPECT_FALSE(dialog.IsModified());

    PressKeys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"Typed, not left");
    EXPECT_EQ(dialog.ControlText(IDC_DESCRIPTION), u"Typed, not left");
    PressKeys(Qt::Key_Z, Qt::ControlModifier);
    PressKeys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"Typed, not left");
    EXPECT_TRUE(dialog.IsModified());

    // A name typed and undone at once comes back as it was, under its old key.
    Type(IDC_NAME, u"Annabel");
    PressKeys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"Anna"));
    EXPECT_FALSE(Settings().m_project.m_users.Exists(u"Annabel"));
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"Anna");
    ExpectInStep();
}

TEST_F(UndoRedo, TheModifiedStateFollowsTheSavedStateAndALoadForgetsTheSteps) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    Type(IDC_DESCRIPTION, u"First");
    ClickInto(IDC_PASSWORD);
    Type(IDC_DESCRIPTION, u"Second");
    ClickInto(IDC_PASSWORD);
    SavedRecords();  // a save as: the state now is the saved one
    EXPECT_FALSE(dialog.IsModified());

    ClickButton(IDC_UNDO);
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"First");
    EXPECT_TRUE(dialog.IsModified()) << "undone away from the saved state";
    ClickButton(IDC_REDO);
    EXPECT_FALSE(dialog.IsModified()) << "redone back to it";

    dialog.ReloadFile();
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_UNDO));
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_REDO));
}

// Random edits, undos and redos: the list equals one rebuilt from the collections after every step; undoing
// everything gives the loaded collections, redoing everything the edited ones.
TEST_F(UndoRedo, RandomEditsUndosAndRedosKeepTheListInStep) {
    CEditUsrDlg& dialog = Open();
    const Records loaded = Stored();
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 80; ++round) {
        const int rows = dialog.ListRowCount(IDC_ITEM_LIST);
        switch (pick(7)) {
            case 0:
                ClickButton(IDC_ADD_GROUP);
                break;
            case 1:
                if (rows > 0) ClickRow(dialog, pick(rows));
                if (dialog.IsControlEnabled(IDC_ADD_USER)) ClickButton(IDC_ADD_USER);
                break;
            case 2:
                if (rows > 0) ClickRow(dialog, pick(rows));
                if (dialog.IsControlEnabled(IDC_DELETE)) ClickButton(IDC_DELETE);
                break;
            case 3:
                if (rows > 0) ClickRow(dialog, pick(rows));
                if (dialog.Showing() == Shown::User || dialog.Showing() == Shown::Group) {
                    Type(IDC_NAME, u"Renamed" + DecimalText(round));
                    ClickInto(IDC_DESCRIPTION);
                }
                break;
            case 4:
                ClickButton(IDC_UNDO);
                break;
            case 5:
            case 6:
                ClickButton(IDC_REDO);
                break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectInStep()) << "round " << round;
    }
    while (dialog.CanRedo()) ClickButton(IDC_REDO);
    const Records edited = Stored();
    while (dialog.CanUndo()) ClickButton(IDC_UNDO);
    EXPECT_EQ(Stored(), loaded);
    ExpectInStep();
    EXPECT_FALSE(dialog.IsModified());
    while (dialog.CanRedo()) ClickButton(IDC_REDO);
    EXPECT_EQ(Stored(), edited);
    ExpectInStep();
}

}  // namespace
}  // namespace editusr
