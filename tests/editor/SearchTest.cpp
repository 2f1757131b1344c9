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
    std::vector<std::u16string> FilteredRows(std::u16string_view text, std::u16string kept = {}) const {
        CItemList list;
        CUserQuery query;
        query.text = text;
        list.SetFilter(query);
        list.KeepListed(std::move(kept));
        std::vector<std::u16string> rows;
        for (const QString& row : list.Build(Settings().m_project.m_groups, Settings().m_project.m_users))
            rows.push_back(FromQString(row));
        return rows;
    }

    bool Listed(std::u16string_view user) const {
        const std::vector<std::u16string> rows = Rows();
        return std::find(rows.begin(), rows.end(), std::u16string(kUserRowPrefix) + std::u16string(user)) !=
               rows.end();
    }
};

TEST_F(Search, TypingFiltersTheRowsAndClearingShowsEveryUser) {
    CEditUsrDlg& dialog = Open();
    const auto users = Entries(Settings().m_project.m_users);
    const auto all = Rows();

    Type(IDC_SEARCH, u"MAR");
    EXPECT_EQ(Rows(), FilteredRows(u"mar"));
    EXPECT_TRUE(Listed(u"Marco"));
    EXPECT_FALSE(Listed(u"Anna"));
    EXPECT_EQ(Rows().size(), dialog.WorkingGroups().GetCount() + 1);  // every group stays as a header

    // A group's name matches all its users.
    Type(IDC_SEARCH, u"operat");
    EXPECT_EQ(Rows(), FilteredRows(u"operat"));
    EXPECT_TRUE(Listed(u"Anna"));
    EXPECT_FALSE(Listed(u"Marco"));

    Type(IDC_SEARCH, u"");
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(Entries(Settings().m_project.m_users), users);
    EXPECT_FALSE(dialog.IsModified());
}

TEST_F(Search, TheShownUserKeepsItsRowAndEditsWhileSearchingKeepTheRowsRight) {
    CEditUsrDlg& dialog = Open();
    Click(u"       Marco");
    Type(IDC_SEARCH, u"no user has this");
    EXPECT_EQ(Rows(), FilteredRows(u"no user has this", u"Marco"));
    EXPECT_EQ(SelectedRowText(), u"       Marco");
    EXPECT_EQ(dialog.ControlText(IDC_NAME), u"Marco");

    // A rename while searching: the shown user's row follows its new name.
    Type(IDC_NAME, u"Mario");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_TRUE(Settings().m_project.m_users.Exists(u"Mario"));
    EXPECT_EQ(Rows(), FilteredRows(u"no user has this", u"Mario"));

    // A new user while searching gets its row, and is shown; a delete takes its row away.
    Type(IDC_SEARCH, u"operators");
    Click(u"+ operators");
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

}  // namespace
}  // namespace editusr::testing_editor
