// The window and the audit journal of the users file it edits: the review asks why, the save appends its
// entry with the changes and the reason, a journal that does not verify is warned of at open (and work
// goes on), and a site that turned journals off is asked nothing and writes none.

#include <QPointer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EditorTestSupport.h"
#include "usersfile/AuditedSave.h"

namespace editusr {
namespace {

using namespace testing_editor;
namespace fs = std::filesystem;

// Gives each test its own folder with a users file of one group and one user, and a journal
// already started for it. A test first changes the file or the settings, then calls Open() and
// works the window through Click(); the messages and reviews that come up are recorded by the base
// fixture's m_messages and m_review.
class AuditJournalWindow : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "editusr-audit-window-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        CUserGroupList groups;
        CUserList users;
        groups.SetGroup(CRecordEditor::NewGroupRecord(u"Line"));
        CUser anna = CRecordEditor::NewUserRecord(u"anna", u"Line", kTestNow);
        anna.Set(CUser::Description, u"Shift A");
        users.SetUser(anna);
        ASSERT_TRUE(CRuntimeUsersProject::WriteUsersFile(Utf8ToUtf16(UsersFile()), groups, users, false));
        CAuditSettings start;
        start.command = "rtusers audit init";
        std::string error;
        // Starting the journal writes entry 1, so a journal with one save in it has two entries.
        ASSERT_TRUE(StartAuditJournal(UsersFile(), start, error)) << error;
    }
    void TearDown() override {
        // The window goes before its folder and before the base fixture is torn down. If it has
        // already been deleted, the QPointer is null and delete does nothing.
        delete m_dialog.data();
        fs::remove_all(m_dir);
        EditorTest::TearDown();
    }

    std::string UsersFile() const { return (m_dir / "Plant.rtusers").string(); }

    CEditUsrDlg& Open() {
        // The project has the same folder and base name as UsersFile(), which is how the window
        // comes to edit that file.
        m_settings.m_project.Open(Utf8ToUtf16((m_dir / "Plant.quelprj").string()), false, 0, 0);
        m_dialog = ShowEditor(m_settings);
        m_dialog->WarnOfBrokenAuditJournal();  // as the application does once the window shows
        return *m_dialog;
    }
    // Needs Open() first, since the control is looked up in m_dialog.
    void Click(int id) { QTest::mouseClick(m_dialog->Control(id), Qt::LeftButton); }

    fs::path m_dir;
    // Read when the window opens, so a test must change it before calling Open().
    CAppSettings m_settings;
    QPointer<CEditUsrDlg> m_dialog;
};

TEST_F(AuditJournalWindow, OkAsksWhyAndTheSaveAppendsItsEntry) {
    Open();
    EXPECT_TRUE(m_messages.Calls().empty());
    Click(IDC_ADD_GROUP);
    // The reason is set before the click because the review is answered while the save runs.
    m_review.TypeReason(u"ticket 7: night shift");
    Click(IDC_SAVE_AND_CLOSE);
    ASSERT_EQ(m_review.Calls().size(), 1u);
    EXPECT_TRUE(m_review.Calls()[0].askedReason);
    EXPECT_EQ(m_review.Calls()[0].texts.reason, u"Reason for the audit journal (optional):");
    EXPECT_TRUE(m_messages.Calls().empty());

    const AuditCheck check = CheckAuditJournal(UsersFile(), std::nullopt);
    ASSERT_TRUE(check.readable);
    EXPECT_TRUE(check.verdict.intact) << check.verdict.firstBreak;
    ASSERT_EQ(check.entries.size(), 2u);
    // Index 0 is the entry from SetUp; index 1 is the one this save added.
    const AuditEntry& entry = check.entries[1];
    EXPECT_EQ(entry.program, "editusr");
    EXPECT_EQ(entry.command, "window");
    EXPECT_EQ(entry.reason, "ticket 7: night shift");
    // Comparing the whole vector also shows that the save recorded no other change.
    EXPECT_EQ(entry.changes, std::vector<std::string>{"added group Gruppo00001"});
}

TEST_F(AuditJournalWindow, AJournalThatDoesNotVerifyIsWarnedOfAndWorkGoesOn) {
    // The file changed by a program that keeps no journal.
    std::ofstream(UsersFile(), std::ios::app) << "\n";
    // The temporary stream above is closed at the end of its statement, so the added line break is
    // in the file by now. One byte is enough for the journal to stop matching.
    CEditUsrDlg& dialog = Open();
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_EQ(m_messages.Calls()[0].icon, MessageIcon::Warning);
    EXPECT_NE(m_messages.Calls()[0].text.find(u"does not verify"), std::u16string::npos);
    EXPECT_NE(m_messages.Calls()[0].text.find(u"file changed outside since entry 1"), std::u16string::npos);
    EXPECT_EQ(dialog.ListRowCount(IDC_ITEM_LIST), 2);

    Click(IDC_ADD_GROUP);
    Click(IDC_SAVE_AND_CLOSE);
    const AuditCheck check = CheckAuditJournal(UsersFile(), std::nullopt);
    EXPECT_EQ(check.entries.size(), 2u);
    // Saving adds entry 2 but does not hide the earlier break: it is still reported as the first
    // one, now placed between the two entries.
    EXPECT_NE(check.verdict.firstBreak.find("file changed outside since entry 1 (before entry 2)"), std::string::npos);
}

TEST_F(AuditJournalWindow, ASiteWithoutJournalsIsAskedNothingAndWritesNone) {
    // The same outside change that brings a warning in the test above, so the silence here comes
    // from the setting and not from an intact journal.
    std::ofstream(UsersFile(), std::ios::app) << "\n";
    m_settings.m_audit.enabled = false;
    Open();
    EXPECT_TRUE(m_messages.Calls().empty());
    Click(IDC_ADD_GROUP);
    Click(IDC_SAVE_AND_CLOSE);
    ASSERT_EQ(m_review.Calls().size(), 1u);
    EXPECT_FALSE(m_review.Calls()[0].askedReason);
    // CheckAuditJournal is given only the path, not the settings, so it still reads the journal:
    // just the entry from SetUp, none from this save.
    EXPECT_EQ(CheckAuditJournal(UsersFile(), std::nullopt).entries.size(), 1u);
}

}  // namespace
}  // namespace editusr
