// The search over the item list, typed as a maintainer types it: the list shows the users that match
// under every group's row, the shown user keeps its row and its selection, edits made while searching
// keep the rows right, and clearing the search shows every user again. No record changes by searching.

#include <gtest/gtest.h>

#include "EditingFixture.h"

namespace editusr::testing_editor {
namespace {

class Search : public Editing {
protected:
    // The rows a list built afresh from the application's collections would have under this search,
    // with the user kept.
    std::vector<std::u16string> FilteredRows(std::u16string_view text, std::u16string kept = {},
                                             StatusFilter status = StatusFilter::All) const {
        CItemList list;
        CUserQuery query;
        query.text = text;
        query.status = status;
        query.now = kTestNow;
        list.SetFilter(query);
        list.KeepListed(std::move(kept));
        std::vector<std::u16string> rows;
        for (const QString& row : list.Build(Settings().m_project.m_groups, Settings().m_project.m_users))
            rows.push_back(FromQString(row));
        return rows;
    }

    std::u16string ListRowTextOf(std::u16string_view user) const {
        const int row = FindRow(*m_dialog, std::u16string(kUserRowPrefix) + std::u16string(user));
        return row < 0 ? u"(no row)" : m_dialog->ListRowText(IDC_ITEM_LIST, row);
    }

    bool Listed(std::u16string_view user) const {
        const std::vector<std::u16string> rows = Rows();
        return std::find(rows.begin(), rows.end(), std::u16string(kUserRowPrefix) + std::u16string(user)) != rows.end();
    }
};

TEST_F(Search, TypingFiltersTheRowsAndClearingShowsEveryUser) {
    CEditUsrDlg& dialog = Open();
    const auto users = Entries(Settings().m_project.m_users);
    const auto all = Rows();

    Type(IDC_SEARCH, u"BOB");
    EXPECT_EQ(Rows(), FilteredRows(u"bob"));
    EXPECT_TRUE(Listed(u"bob"));
    EXPECT_FALSE(Listed(u"Anna"));
    EXPECT_EQ(Rows().size(), dialog.WorkingGroups().GetCount() + 1);  // every group stays as a header

    // A group's name matches all its users.
    Type(IDC_SEARCH, u"operat");
    EXPECT_EQ(Rows(), FilteredRows(u"operat"));
    EXPECT_TRUE(Listed(u"Anna"));
    EXPECT_TRUE(Listed(u"zeta"));
    EXPECT_FALSE(Listed(u"bob"));

    // The description matches too.
    Type(IDC_SEARCH, u"shift a");
    EXPECT_TRUE(Listed(u"Anna"));
    EXPECT_FALSE(Listed(u"zeta"));

    Type(IDC_SEARCH, u"");
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(Entries(Settings().m_project.m_users), users);
    EXPECT_FALSE(dialog.IsModified());
}

TEST_F(Search, TheShownUserKeepsItsRowAndEditsWhileSearchingKeepTheRowsRight) {
    CEditUsrDlg& dialog = Open();
    Click(u"       bob");
    Type(IDC_SEARCH, u"no user has this");
    EXPECT_EQ(Rows(), FilteredRows(u"no user has this", u"bob"));
    EXPECT_EQ(SelectedRowText(), u"       bob");
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"bob");

    // A rename while searching: the shown user's row follows its new name.
    Type(IDC_NAME, u"bobby");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"bobby"));
    EXPECT_EQ(Rows(), FilteredRows(u"no user has this", u"bobby"));

    // A new user while searching gets its row, and is shown; a delete takes its row away.
    Click(u"+ operators");
    Type(IDC_SEARCH, u"operators");
    ClickButton(IDC_ADD_USER);
    EXPECT_EQ(dialog.Showing(), Shown::User);
    const std::u16string added = dialog.ControlText(IDC_NAME);
    EXPECT_TRUE(Listed(added));
    EXPECT_EQ(Rows(), FilteredRows(u"operators", added));
    ClickButton(IDC_DELETE);
    EXPECT_FALSE(Listed(added));
    EXPECT_EQ(Rows(), FilteredRows(u"operators"));

    // Undo brings the user back in its place among the filtered rows.
    dialog.Undo();
    EXPECT_TRUE(Listed(added));

    Type(IDC_SEARCH, u"");
    ExpectInStep();
}

// The states' marks after a user's name follow its edits; the status filter lists the users in a state.
TEST_F(Search, StatusMarksAndTheStatusFilter) {
    CEditUsrDlg& dialog = Open();
    CReportList* list = dialog.List(IDC_ITEM_LIST);
    auto shownText = [&](std::u16string_view row) {
        const int index = FindRow(dialog, row);
        return index < 0 ? std::u16string(u"(no row)")
                         : FromQString(list->model()->data(list->model()->index(index, 0)).toString());
    };
    // Anna is locked, must change her password, and it expired.
    EXPECT_EQ(shownText(u"       Anna"), u"       Anna  [L M X]");
    EXPECT_EQ(shownText(u"       zeta"), u"       zeta");
    EXPECT_EQ(shownText(u"+ operators"), u"+ operators");

    // Locked: only the locked users; All again lists every user.
    auto* filter = dialog.ControlAs<QComboBox>(IDC_STATUS_FILTER);
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(filter->count(), 6);
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Down);  // All -> Locked
    EXPECT_EQ(filter->currentIndex(), 1);
    EXPECT_TRUE(Listed(u"Anna"));
    EXPECT_FALSE(Listed(u"zeta"));
    EXPECT_FALSE(Listed(u"bob"));

    // Unlocked while the filter shows the locked: she keeps her row, being shown, and her marks follow.
    Click(u"       Anna");
    ClickPage(dialog, 1);
    ClickBox(IDC_LOCKED);
    ClickBox(IDC_DISABLED);
    ASSERT_EQ(StoredUser(u"Anna").Get(CUser::CannotBeChanged), u"false");
    EXPECT_EQ(shownText(u"       Anna"), u"       Anna  [D M X]");
    EXPECT_EQ(ListRowTextOf(u"Anna"), u"       Anna");  // the row's own text stays the name

    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Up);
    EXPECT_EQ(filter->currentIndex(), 0);
    EXPECT_EQ(Rows(), RebuiltRows());
}

// Letters typed one by one narrow the list from the rows it shows; what changed in the meantime (a rename,
// a field, an undo, a bulk action) still counts, so each keystroke shows what a fresh search shows.
TEST_F(Search, TypingOnAfterEditsListsWhatAFreshSearchLists) {
    Open();
    Type(IDC_SEARCH, u"sh");
    EXPECT_EQ(Rows(), FilteredRows(u"sh"));
    EXPECT_TRUE(Listed(u"zeta"));
    EXPECT_TRUE(Listed(u"Anna"));

    // Anna's description no longer holds the text: her row stays while she is shown, and goes with the
    // next letter once another record is shown.
    Click(u"       Anna");
    Type(IDC_DESCRIPTION, u"Night");
    ClickInto(IDC_PASSWORD);
    ASSERT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"Night");
    EXPECT_TRUE(Listed(u"Anna"));
    Click(u"+ Maintenance");
    Type(IDC_SEARCH, u"shi");
    EXPECT_FALSE(Listed(u"Anna"));
    EXPECT_EQ(Rows(), FilteredRows(u"shi"));

    // Undo gives her description back, which holds the text again: she is listed with the next letter,
    // though the rows she is narrowed from lack her.
    ClickButton(IDC_UNDO);
    ASSERT_EQ(StoredUser(u"Anna").Get(CUser::Description), u"Shift A");
    Click(u"+ Maintenance");
    Type(IDC_SEARCH, u"shif");
    EXPECT_TRUE(Listed(u"Anna"));
    EXPECT_EQ(Rows(), FilteredRows(u"shif"));

    // A rename of the shown user to a name the text holds keeps it listed after another record is shown;
    // a user renamed away from the text leaves with the next letter.
    Click(u"       zeta");
    Type(IDC_DESCRIPTION, u"");
    Type(IDC_NAME, u"shift-zed");
    ClickInto(IDC_PASSWORD);
    ASSERT_TRUE(Settings().m_project.m_users.Exists(u"shift-zed"));
    Click(u"+ Maintenance");
    Type(IDC_SEARCH, u"shift");
    EXPECT_TRUE(Listed(u"shift-zed"));
    EXPECT_EQ(Rows(), FilteredRows(u"shift"));
    Click(u"       shift-zed");
    Type(IDC_NAME, u"zed");
    ClickInto(IDC_PASSWORD);
    Click(u"+ Maintenance");
    Type(IDC_SEARCH, u"shift-");
    EXPECT_FALSE(Listed(u"zed"));
    EXPECT_EQ(Rows(), FilteredRows(u"shift-"));

    // Shorter text and a clear list every user the search finds again.
    Type(IDC_SEARCH, u"sh");
    EXPECT_EQ(Rows(), FilteredRows(u"sh"));
    Type(IDC_SEARCH, u"");
    ExpectInStep();
}

// Under the status filter, users unlocked by a bulk action leave the list with the next letter typed.
TEST_F(Search, TypingOnAfterABulkActionUnderTheStatusFilter) {
    CEditUsrDlg& dialog = Open();
    Click(u"       bob");
    ClickPage(dialog, 1);
    ClickBox(IDC_LOCKED);
    ASSERT_EQ(StoredUser(u"bob").Get(CUser::CannotBeChanged), u"true");
    Click(u"+ Maintenance");

    auto* filter = dialog.ControlAs<QComboBox>(IDC_STATUS_FILTER);
    ASSERT_NE(filter, nullptr);
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Down);  // All -> Locked
    EXPECT_EQ(Rows(), FilteredRows(u"", {}, StatusFilter::Locked));
    EXPECT_TRUE(Listed(u"bob"));
    EXPECT_TRUE(Listed(u"Anna"));

    // Anna unlocked with the bulk action (she is then shown); the next letters leave her out once another
    // record is shown.
    Click(u"       Anna");
    dialog.ApplyToSelected(BulkAction::Unlock);
    ASSERT_EQ(StoredUser(u"Anna").Get(CUser::CannotBeChanged), u"false");
    Click(u"+ Maintenance");
    Type(IDC_SEARCH, u"ann");
    EXPECT_EQ(Rows(), FilteredRows(u"ann", {}, StatusFilter::Locked));
    EXPECT_FALSE(Listed(u"Anna"));
    EXPECT_FALSE(Listed(u"bob"));
    Type(IDC_SEARCH, u"");
    EXPECT_TRUE(Listed(u"bob"));
    EXPECT_FALSE(Listed(u"Anna"));
    EXPECT_EQ(Rows(), FilteredRows(u"", {}, StatusFilter::Locked));

    // Undone: locked again, listed again as the letters narrow.
    ClickButton(IDC_UNDO);
    ASSERT_EQ(StoredUser(u"Anna").Get(CUser::CannotBeChanged), u"true");
    Click(u"+ Maintenance");
    Type(IDC_SEARCH, u"ann");
    EXPECT_TRUE(Listed(u"Anna"));
    EXPECT_EQ(Rows(), FilteredRows(u"ann", {}, StatusFilter::Locked));
}

}  // namespace
}  // namespace editusr::testing_editor
