// Several users at once, with real clicks: Ctrl- and Shift-click and the select mode pick the rows, the
// Selected... menu's actions change every selected user as one step that undo takes back whole, Delete
// asks first with the count, and the list, the marks and the shown user follow.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "EditingFixture.h"

namespace editusr::testing_editor {
namespace {

class SelectedUsers : public Editing {
protected:
    void ClickRowWith(std::u16string_view row, Qt::KeyboardModifiers modifiers) {
        const int index = FindRow(*m_dialog, row);
        ASSERT_GE(index, 0) << Utf16ToUtf8(row);
        CReportList* list = m_dialog->List(IDC_ITEM_LIST);
        const QRect rect = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // Opens the menu with a click on Selected... and chooses the entry whose text begins with text.
    void Choose(const QString& text) {
        ClickButton(IDC_SELECTED);
        auto* menu = m_dialog->findChild<QMenu*>(QStringLiteral("selectedMenu"));
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(text)) {
                ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
                action->trigger();
                menu->close();
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }

    std::u16string Field(std::u16string_view user, CUser::Field field) const {
        return std::u16string(StoredUser(user).Get(field));
    }
};

TEST_F(SelectedUsers, UnlockAndLockManyAsOneStepEachThatUndoTakesBack) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");  // locked
    ClickRowWith(u"       zeta", Qt::ControlModifier);
    ClickRowWith(u"       bob", Qt::ControlModifier);
    EXPECT_EQ(dialog.SelectedUsers(), (std::vector<std::u16string>{u"bob", u"Anna", u"zeta"}));

    Choose(QStringLiteral("Lock (3)"));
    for (const char16_t* user : {u"Anna", u"zeta", u"bob"}) EXPECT_EQ(Field(user, CUser::CannotBeChanged), u"true");
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(Field(u"a+b", CUser::CannotBeChanged), u"false");  // not selected
    ExpectInStep();

    Choose(QStringLiteral("Unlock"));
    for (const char16_t* user : {u"Anna", u"zeta", u"bob"}) EXPECT_EQ(Field(user, CUser::CannotBeChanged), u"false");
    // The shown user's box follows.
    EXPECT_EQ(dialog.Showing(), Shown::User);

    // One undo: the three locked again; another: Anna alone locked, as loaded.
    ClickButton(IDC_UNDO);
    for (const char16_t* user : {u"Anna", u"zeta", u"bob"}) EXPECT_EQ(Field(user, CUser::CannotBeChanged), u"true");
    ClickButton(IDC_UNDO);
    EXPECT_EQ(Field(u"Anna", CUser::CannotBeChanged), u"true");
    EXPECT_EQ(Field(u"zeta", CUser::CannotBeChanged), u"false");
    EXPECT_EQ(Field(u"bob", CUser::CannotBeChanged), u"false");
    ExpectInStep();
}

TEST_F(SelectedUsers, ShiftClickRangeMoveToGroupAndDeleteWithTheCount) {
    CEditUsrDlg& dialog = Open();
    Click(u"       bob");
    ClickRowWith(u"       zeta", Qt::ShiftModifier);  // bob, a+b? rows between, groups passed over
    const std::vector<std::u16string> selected = dialog.SelectedUsers();
    ASSERT_GE(selected.size(), 3u);

    // Move to group: every selected user joins Empty; the rows follow.
    ClickButton(IDC_SELECTED);
    auto* menu = dialog.findChild<QMenu*>(QStringLiteral("selectedMenu"));
    ASSERT_NE(menu, nullptr);
    QMenu* groups = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr) groups = action->menu();
    ASSERT_NE(groups, nullptr);
    for (QAction* action : groups->actions())
        if (action->text() == QStringLiteral("Empty")) action->trigger();
    menu->close();
    for (const std::u16string& user : selected) EXPECT_EQ(Field(user, CUser::GroupName), u"Empty") << Utf16ToUtf8(user);
    ExpectInStep();

    // Delete: No keeps them; Yes deletes them all, in one step.
    for (const std::u16string& user : selected) {
        const int row = FindRow(dialog, std::u16string(kUserRowPrefix) + user);
        ASSERT_GE(row, 0);
    }
    Click(std::u16string(kUserRowPrefix) + selected.front());
    for (size_t i = 1; i < selected.size(); ++i)
        ClickRowWith(std::u16string(kUserRowPrefix) + selected[i], Qt::ControlModifier);
    m_messages.Clear();
    m_messages.AnswerNext(IDNO);
    Choose(QStringLiteral("Delete"));
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_NE(m_messages.Calls()[0].text.find(DecimalText(static_cast<int>(selected.size()))), std::u16string::npos);
    for (const std::u16string& user : selected) EXPECT_TRUE(Settings().m_project.m_users.Exists(user));

    m_messages.AnswerNext(IDYES);
    Choose(QStringLiteral("Delete"));
    for (const std::u16string& user : selected) EXPECT_FALSE(Settings().m_project.m_users.Exists(user));
    EXPECT_EQ(dialog.Showing(), Shown::Nothing);
    ExpectInStep();
    ClickButton(IDC_UNDO);
    for (const std::u16string& user : selected) EXPECT_TRUE(Settings().m_project.m_users.Exists(user));
    ExpectInStep();
}

TEST_F(SelectedUsers, SelectModeAddsAndRemovesARowPerTapWithoutKeys) {
    CEditUsrDlg& dialog = Open();
    Choose(QStringLiteral("Select mode"));
    EXPECT_TRUE(dialog.InSelectMode());
    Click(u"       Anna");
    Click(u"       zeta");
    Click(u"       bob");
    Click(u"       zeta");  // a second tap takes it out
    EXPECT_EQ(dialog.SelectedUsers(), (std::vector<std::u16string>{u"bob", u"Anna"}));
    Choose(QStringLiteral("Disable (2)"));
    EXPECT_EQ(Field(u"Anna", CUser::AccDisabled), u"true");
    EXPECT_EQ(Field(u"bob", CUser::AccDisabled), u"true");
    EXPECT_NE(Field(u"zeta", CUser::AccDisabled), u"true");

    Choose(QStringLiteral("Select mode"));
    EXPECT_FALSE(dialog.InSelectMode());
}

TEST_F(SelectedUsers, NoUserSelectedSaysSo) {
    CEditUsrDlg& dialog = Open();
    Click(u"+ operators");
    m_messages.Clear();
    dialog.ApplyToSelected(BulkAction::Unlock);
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_FALSE(dialog.IsModified());
}

}  // namespace
}  // namespace editusr::testing_editor
