// The file commands of the main window on a project in a temporary folder: the checks before every save,
// save, save as, open with its question about unsaved changes, OK and Cancel, the title, encrypted saves,
// and saves that fail (a file-size limit, a process killed part-way) leaving the old file as it was.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "EditorTestSupport.h"
#include "editusr/MessageBoxAdapter.h"
#include "gui/FileDialogService.h"
#include "gui/ScriptedFileDialog.h"
#include "platform/MessageService.h"

namespace editusr {
namespace {

using namespace testing_editor;
namespace fs = std::filesystem;

CUser MakeUser(std::u16string name, std::u16string group, std::u16string description, std::u16string password) {
    CUser user = CRecordEditor::NewUserRecord(name, group, kTestNow);
    user.Set(CUser::Description, description);
    user.Set(CUser::Password, password);
    return user;
}

// Plant's records: the group Line with anna and bob, and the empty group Spare.
void PlantRecords(CUserGroupList& groups, CUserList& users) {
    groups.SetGroup(CRecordEditor::NewGroupRecord(u"Line"));
    groups.SetGroup(CRecordEditor::NewGroupRecord(u"Spare"));
    users.SetUser(MakeUser(u"anna", u"Line", u"Shift A", u"apple"));
    users.SetUser(MakeUser(u"bob", u"Line", u"Shift B", u"berry"));
}

class FileCommands : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        CFileDialogService::Install(&m_files);
        CMessageService::Install(&m_coreMessages);
        std::string pattern = (fs::temp_directory_path() / "editusr-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        CUserGroupList groups;
        CUserList users;
        PlantRecords(groups, users);
        ASSERT_TRUE(CRuntimeUsersProject::WriteUsersFile(PathOf("Plant.rtusers"), groups, users, false));
        // Other: one group with one user, to be opened.
        CUserGroupList otherGroups;
        CUserList otherUsers;
        otherGroups.SetGroup(CRecordEditor::NewGroupRecord(u"Night"));
        otherUsers.SetUser(MakeUser(u"carl", u"Night", u"Shift C", u"cherry"));
        ASSERT_TRUE(CRuntimeUsersProject::WriteUsersFile(PathOf("Other.rtusers"), otherGroups, otherUsers, true));
        WriteFile("Broken.rtusers", "this is no users file");
    }

    void TearDown() override {
        delete m_dialog.data();
        CFileDialogService::Install(nullptr);
        CMessageService::Install(nullptr);
        fs::remove_all(m_dir);
        EditorTest::TearDown();
    }

    std::u16string PathOf(const char* name) const { return Utf8ToUtf16((m_dir / name).string()); }
    void WriteFile(const char* name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const char* name) const {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The project Plant with the rules of -e, -uN and -pN, and the window over it.
    CEditUsrDlg& Open(bool checkDescriptions = false, int minName = 0, int minPassword = 0) {
        Settings().m_project.Open(PathOf("Plant.quelprj"), checkDescriptions, minName, minPassword);
        return Create();
    }
    // The window over whatever the project holds now.
    CEditUsrDlg& Create() {
        m_dialog = ShowEditor(Settings());
        return *m_dialog;
    }

    void ClickButton(int id) { QTest::mouseClick(m_dialog->Control(id), Qt::LeftButton); }

    // An unsaved change made in the window: a new group.
    void MakeAChange() {
        ClickButton(IDC_ADD_GROUP);
        ASSERT_TRUE(m_dialog->IsModified());
    }

    // The users and groups of a users file as read back: "group" and "group\user|description|password".
    std::vector<std::u16string> FileRecords(const char* name) const {
        CRuntimeUsersProject reader;
        reader.Open(PathOf(name), false, 0, 0);
        return Records(reader.m_groups, reader.m_users);
    }
    static std::vector<std::u16string> Records(const CUserGroupList& groups, const CUserList& users) {
        std::vector<std::u16string> records;
        groups.ForEach([&](std::u16string_view name, const CUserGroup&) { records.emplace_back(name); });
        users.ForEach([&](std::u16string_view name, const CUser& user) {
            records.push_back(std::u16string(user.Get(CUser::GroupName)) + u"\\" + std::u16string(name) + u"|" +
                              std::u16string(user.Get(CUser::Description)) + u"|" +
                              std::u16string(user.Get(CUser::Password)));
        });
        return records;
    }
    std::vector<std::u16string> EditorRecords() const {
        return Records(Settings().m_project.m_groups, Settings().m_project.m_users);
    }

    std::vector<std::u16string> Messages() const {
        std::vector<std::u16string> texts;
        for (const auto& call : m_messages.Calls()) texts.push_back(call.text);
        return texts;
    }
    std::u16string Title() const { return FromQString(m_dialog->windowTitle()); }
    // The window was closed (it deletes itself once the events are processed).
    bool Closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_dialog.isNull();
    }

    CAppSettings& Settings() const { return *m_settings; }
    void Reset() {
        delete m_dialog.data();
        m_settings = std::make_unique<CAppSettings>();
        m_messages.Clear();
        m_files = CScriptedFileDialog();
    }

    fs::path m_dir;
    std::unique_ptr<CAppSettings> m_settings = std::make_unique<CAppSettings>();
    QPointer<CEditUsrDlg> m_dialog;
    CScriptedFileDialog m_files;
    CMessageBoxAdapter m_coreMessages;  // the core's file errors in the scripted message boxes
};

// ----- The checks before every save.

TEST_F(FileCommands, TheRulesOfTheCommandLineStopTheSaveWithTheirMessages) {
    struct Case {
        const char* what;
        bool checkDescriptions;
        int minName, minPassword;
        std::vector<CUser> changed;  // users stored before the window opens
        std::vector<std::u16string> messages;
    };
    const Case cases[] = {
        {"-e: two empty descriptions name the second user in order",
         true,
         0,
         0,
         {MakeUser(u"anna", u"Line", u"", u"apple"), MakeUser(u"bob", u"Line", u"", u"berry")},
         {u"Description already present in Runtime Users. Error is for User:  bob"}},
        {"-e: an equal description differing in case only is no duplicate, an empty one breaks the length rule",
         true,
         0,
         0,
         {MakeUser(u"anna", u"Line", u"shift b", u"apple"), MakeUser(u"cleo", u"Line", u"", u"")},
         {u"Description length must be at least of 1\nError is for User: \nLine\\cleo"}},
        {"-u3 -p4: the last failing line of a user is shown, one message a user",
         false,
         3,
         4,
         {MakeUser(u"ab", u"Line", u"x", u"abc"), MakeUser(u"cd", u"Spare", u"y", u"")},
         {u"Password length must be at least of 4\nError is for User: \nLine\\ab",
          u"Name length must be at least of 3\nError is for User: \nSpare\\cd"}},
        {"-e -u3: description, then name: the name line wins",
         true,
         3,
         0,
         {MakeUser(u"ab", u"Line", u"de", u"")},
         {u"Name length must be at least of 3\nError is for User: \nLine\\ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Settings().m_project.Open(PathOf("Plant.quelprj"), c.checkDescriptions, c.minName, c.minPassword);
        for (const CUser& user : c.changed) Settings().m_project.m_users.SetUser(user);
        CEditUsrDlg& dialog = Create();
        const std::string before = ReadFile("Plant.rtusers");

        EXPECT_FALSE(dialog.ValidateAndWrite());

        EXPECT_EQ(Messages(), c.messages);
        for (const auto& call : m_messages.Calls()) EXPECT_EQ(call.icon, MessageIcon::Error);
        EXPECT_EQ(ReadFile("Plant.rtusers"), before);
    }
}

TEST_F(FileCommands, WithoutRulesEveryUserOfAGroupIsWrittenAndUsersOfNoGroupAreNot) {
    Settings().m_project.Open(PathOf("Plant.quelprj"), false, 0, 0);
    Settings().m_project.m_users.SetUser(MakeUser(u"", u"Spare", u"", u"p"));           // an empty name
    Settings().m_project.m_users.SetUser(MakeUser(u"ghost", u"Gone", u"", u"p"));       // a group no longer there
    Settings().m_project.m_users.SetUser(MakeUser(u"dora", u"LINE", u"Shift D", u""));  // its group in capitals
    CEditUsrDlg& dialog = Create();

    EXPECT_TRUE(dialog.ValidateAndWrite());

    EXPECT_TRUE(Messages().empty());
    // The reader skips the user without a name, which the file holds all the same: four users, no ghost.
    EXPECT_EQ(FileRecords("Plant.rtusers"),
              (std::vector<std::u16string>{u"Line", u"Spare", u"Line\\anna|Shift A|apple", u"Line\\bob|Shift B|berry",
                                           u"Line\\dora|Shift D|"}));
    const std::string bytes = ReadFile("Plant.rtusers");
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    size_t users = 0;
    for (size_t at = text.find(u"<User>"); at != std::u16string::npos; at = text.find(u"<User>", at + 1)) ++users;
    EXPECT_EQ(users, 4u);
    EXPECT_EQ(text.find(u"ghost"), std::u16string::npos);
}

// ----- Save, save as, OK and Cancel.

TEST_F(FileCommands, SaveAsAsksForAFileAndBindsTheEditorToIt) {
    CEditUsrDlg& dialog = Open();
    EXPECT_EQ(Title(), u"Edit Varnolux Users - Plant");
    MakeAChange();
    m_files.AnswerPath(PathOf("Line7.rtusers"));

    ClickButton(IDC_SAVE_AS);

    ASSERT_EQ(m_files.Requests().size(), 1u);
    const FileDialogRequest& request = m_files.Requests()[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.filter, u"Runtime Users (*.rtusers)|*.rtusers");
    EXPECT_EQ(request.initialName, u"*.rtusers");
    EXPECT_EQ(request.defaultExtension, u"rtusers");
    EXPECT_EQ(request.flags, OFN_CREATEPROMPT | OFN_HIDEREADONLY);
    EXPECT_FALSE(dialog.IsModified());
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_RESTORE));
    EXPECT_EQ(Title(), u"Edit Varnolux Users - Line7");
    EXPECT_EQ(FileRecords("Line7.rtusers"), EditorRecords());
    EXPECT_EQ(EditorRecords().front(), u"Gruppo00001");
    EXPECT_EQ(Settings().m_project.m_users.GetFileName(), PathOf("Line7.rtusers"));

    // A cancelled dialog changes nothing.
    MakeAChange();
    m_files.AnswerCancel();
    ClickButton(IDC_SAVE_AS);
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(Title(), u"Edit Varnolux Users - Line7");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileCommands, ASaveAsThatFailsLeavesTitleAndTargetOnTheOldFile) {
    CEditUsrDlg& dialog = Open();
    MakeAChange();
    const std::string before = ReadFile("Plant.rtusers");
    m_files.AnswerPath(PathOf("missing/Line7.rtusers"));

    ClickButton(IDC_SAVE_AS);

    EXPECT_EQ(Messages().size(), 1u);  // why it could not be written
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(Title(), u"Edit Varnolux Users - Plant");
    EXPECT_EQ(Settings().m_project.m_users.GetFileName(), PathOf("Plant.rtusers"));
    EXPECT_EQ(ReadFile("Plant.rtusers"), before);

    // OK writes the file the title names, and closes.
    m_messages.Clear();
    ClickButton(IDC_SAVE_AND_CLOSE);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Closed());
    EXPECT_EQ(FileRecords("Plant.rtusers").front(), u"Gruppo00001");
}

TEST_F(FileCommands, SaveWritesTheBoundFileOrAsksForOneWhenNoneIsBound) {
    CEditUsrDlg& dialog = Open();
    MakeAChange();
    dialog.SaveFile();
    EXPECT_TRUE(m_files.Requests().empty());
    EXPECT_FALSE(dialog.IsModified());
    EXPECT_EQ(FileRecords("Plant.rtusers"), EditorRecords());

    // A project in a folder that does not exist: nothing is bound.
    Reset();
    Settings().m_project.Open(PathOf("missing/Plant.quelprj"), false, 0, 0);
    CEditUsrDlg& unbound = Create();
    EXPECT_EQ(Title(), u"Edit Varnolux Users");
    MakeAChange();
    m_files.AnswerPath(PathOf("New.rtusers"));
    unbound.SaveFile();
    EXPECT_EQ(m_files.Requests().size(), 1u);
    EXPECT_TRUE(Settings().m_project.m_fileBound);
    EXPECT_EQ(Title(), u"Edit Varnolux Users - New");
    EXPECT_EQ(FileRecords("New.rtusers"), (std::vector<std::u16string>{u"Gruppo00001"}));
}

TEST_F(FileCommands, OkWritesEvenUnchangedDataAndCloses) {
    Open();
    // Another program changed the file meanwhile: OK asks, and writes the editor's records over it when told.
    WriteFile("Plant.rtusers", "changed elsewhere");
    m_messages.AnswerNext(IDYES);
    ClickButton(IDC_SAVE_AND_CLOSE);
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_EQ(m_messages.Calls()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(FileRecords("Plant.rtusers"), (std::vector<std::u16string>{u"Line", u"Spare", u"Line\\anna|Shift A|apple",
                                                                         u"Line\\bob|Shift B|berry"}));
}

// OK with changes shows them first, in the words of rtusers diff: Back writes nothing and keeps the window
// open; Save writes and closes. Load File's save shows them too.
TEST_F(FileCommands, OkAndTheSaveBeforeLoadFileShowTheChangesFirst) {
    CEditUsrDlg& dialog = Open();
    auto typeInto = [&](std::u16string_view row, int field, const char16_t* text) {
        ClickRow(dialog, FindRow(dialog, row));
        auto* edit = dialog.ControlAs<QLineEdit>(field);
        dialog.FocusControl(field);
        edit->selectAll();
        QTest::keyClicks(edit, ToQString(text));
        dialog.FocusControl(IDC_ITEM_LIST);  // leaving the field commits it
    };
    typeInto(u"       anna", IDC_DESCRIPTION, u"Night shift");
    typeInto(u"       anna", IDC_PASSWORD, u"plum");
    typeInto(u"       bob", IDC_NAME, u"robert");
    ClickRow(dialog, FindRow(dialog, u"+ Spare"));
    ClickButton(IDC_DELETE);
    ClickButton(IDC_ADD_GROUP);
    const std::string before = ReadFile("Plant.rtusers");

    m_review.AnswerNext(false);
    ClickButton(IDC_SAVE_AND_CLOSE);
    ASSERT_EQ(m_review.Calls().size(), 1u);
    const CScriptedReview::Call& review = m_review.Calls()[0];
    EXPECT_EQ(review.texts.title, u"Changes to save");
    EXPECT_EQ(review.texts.save, u"Save");
    EXPECT_EQ(review.texts.back, u"Back");
    const std::u16string stamp(Settings().m_project.m_users.GetUser(u"robert").Get(CUser::TimePassword));
    EXPECT_EQ(review.lines, (std::vector<std::u16string>{
                                u"added group Gruppo00001",
                                u"deleted group Spare",
                                u"renamed user Line\\bob -> robert",
                                u"    TimePassword: \"2026-12-16T9:5:7Z\" -> \"" + stamp + u"\"",
                                u"changed user Line\\anna",
                                u"    Password: changed",
                                u"    Description: \"Shift A\" -> \"Night shift\"",
                                u"    TimePassword: \"2026-12-16T9:5:7Z\" -> \"" + stamp + u"\"",
                            }));
    EXPECT_FALSE(Closed());
    EXPECT_EQ(ReadFile("Plant.rtusers"), before) << "Back writes nothing";

    // Load File: Yes to saving, the review, Back: nothing written, nothing opened.
    m_messages.AnswerNext(IDYES);
    m_review.AnswerNext(false);
    m_files.AnswerPath(PathOf("Other.rtusers"));
    ClickButton(IDC_LOAD_FILE);
    EXPECT_EQ(m_review.Calls().size(), 2u);
    EXPECT_EQ(ReadFile("Plant.rtusers"), before);
    EXPECT_EQ(Title(), u"Edit Varnolux Users - Plant");

    // Undone back to the saved state: nothing to review, and OK writes as before.
    while (dialog.CanUndo()) ClickButton(IDC_UNDO);
    ClickButton(IDC_SAVE_AND_CLOSE);
    EXPECT_EQ(m_review.Calls().size(), 2u);
    EXPECT_TRUE(Closed());
}

// Cancel, the close box and Escape close at once without changes; with changes they ask first: Discard
// closes without saving, Review shows the changes and saves on Save, Back (also in the review) stays.
TEST_F(FileCommands, LeavingWithUnsavedChangesAsksFirst) {
    enum Way { CancelButton, CloseBox, EscapeKey };
    struct Case {
        const char* what;
        bool change;
        Way way;
        int answer;  // to the question; 0: none expected
        int review;  // 1: shown and Save chosen, -1: shown and Back chosen, 0: not shown
        bool closed, written;
    };
    const Case cases[] = {
        {"no change: Cancel", false, CancelButton, 0, 0, true, false},
        {"no change: close box", false, CloseBox, 0, 0, true, false},
        {"no change: Escape", false, EscapeKey, 0, 0, true, false},
        {"Back", true, CancelButton, IDCANCEL, 0, false, false},
        {"Discard", true, CloseBox, IDNO, 0, true, false},
        {"Review, Save", true, EscapeKey, IDYES, 1, true, true},
        {"Review, Back", true, CancelButton, IDYES, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Open();
        if (c.change) MakeAChange();
        const std::string before = ReadFile("Plant.rtusers");
        m_messages.Clear();
        m_review.Clear();
        if (c.answer != 0) m_messages.AnswerNext(c.answer);
        if (c.review != 0) m_review.AnswerNext(c.review > 0);
        switch (c.way) {
            case CancelButton:
                ClickButton(IDCANCEL);
                break;
            case CloseBox:
                m_dialog->close();
                break;
            case EscapeKey:
                QTest::keyClick(m_dialog.data(), Qt::Key_Escape);
                break;
        }
        ASSERT_EQ(m_messages.Calls().size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(m_messages.Calls()[0].buttons, MessageButtons::DiscardReviewBack);
            EXPECT_EQ(m_messages.Calls()[0].icon, MessageIcon::Warning);
        }
        EXPECT_EQ(m_review.Calls().size(), c.review != 0 ? 1u : 0u);
        EXPECT_EQ(Closed(), c.closed);
        EXPECT_EQ(ReadFile("Plant.rtusers") != before, c.written);
        if (!c.closed) {
            EXPECT_TRUE(m_dialog->IsModified()) << "the changes are still there";
        }
    }
}

// The HMI runtime writes the users file when an operator changes a password; another maintainer or rtusers
// may too. A save of the file the window read asks first when it has changed since: save over it, open it
// again (asked twice: the window's changes are lost), or go back with nothing lost.
TEST_F(FileCommands, AFileChangedSinceItWasReadIsReplacedOnlyWhenTheMaintainerSaysSo) {
    const std::vector<std::u16string> theirs = {u"Line", u"Spare", u"Line\\anna|Shift A|apple",
                                                u"Line\\bob|Shift B|berry", u"Line\\dora|Shift D|"};
    auto changeOnDisk = [&] {
        CRuntimeUsersProject other;
        other.Open(PathOf("Plant.quelprj"), false, 0, 0);
        other.m_users.SetUser(MakeUser(u"dora", u"Line", u"Shift D", u""));
        ASSERT_TRUE(
            CRuntimeUsersProject::WriteUsersFile(PathOf("Plant.rtusers"), other.m_groups, other.m_users, false));
    };
    struct Case {
        const char* what;
        std::vector<int> answers;
        bool written, reopened;
    };
    const Case cases[] = {
        {"back", {IDCANCEL}, false, false},
        {"open again, then not", {IDNO, IDNO}, false, false},
        {"open again", {IDNO, IDYES}, false, true},
        {"save over it", {IDYES}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Open();
        MakeAChange();
        const std::vector<std::u16string> mine = EditorRecords();
        changeOnDisk();
        const std::string onDisk = ReadFile("Plant.rtusers");
        m_messages.Clear();
        for (int answer : c.answers) m_messages.AnswerNext(answer);
        ClickButton(IDC_SAVE_AND_CLOSE);
        ASSERT_EQ(m_messages.Calls().size(), c.answers.size());
        EXPECT_NE(m_messages.Calls()[0].text.find(u"Another program changed the users file"), std::u16string::npos);
        EXPECT_EQ(Closed(), c.written);
        if (c.written) {
            EXPECT_NE(FileRecords("Plant.rtusers"), theirs);
            continue;
        }
        EXPECT_EQ(ReadFile("Plant.rtusers"), onDisk) << "nothing written";
        EXPECT_EQ(m_dialog->IsModified(), !c.reopened);
        EXPECT_EQ(EditorRecords(), c.reopened ? theirs : mine);
    }

    // A file the window wrote itself is no change of another's: the next save asks nothing.
    Reset();
    Open();
    MakeAChange();
    m_dialog->SaveFile();
    MakeAChange();
    m_dialog->SaveFile();
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(m_dialog->IsModified());
}

TEST_F(FileCommands, OkThatCannotSaveKeepsTheWindowOpen) {
    // A rule broken: the message, the window stays open and modified.
    CEditUsrDlg& dialog = Open(false, 0, 9);
    MakeAChange();
    ClickButton(IDC_SAVE_AND_CLOSE);
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(Messages().size(), 2u);  // anna's and bob's passwords

    // Not bound and the save dialog cancelled: nothing at all.
    Reset();
    Settings().m_project.Open(PathOf("missing/Plant.quelprj"), false, 0, 0);
    Create();
    m_files.AnswerCancel();
    ClickButton(IDC_SAVE_AND_CLOSE);
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FileCommands, TheCryptSwitchWritesEncrypted) {
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted);
        Reset();
        CEditUsrDlg& dialog = Open();
        dialog.SetSaveEncrypted(encrypted);
        MakeAChange();
        dialog.SaveFile();
        // A plain file is UTF-16 text with its byte-order mark; an encrypted one is not text.
        EXPECT_EQ(ReadFile("Plant.rtusers").rfind("\xFF\xFE<\0?\0", 0) == 0, !encrypted);
        CRuntimeUsersProject reader;
        reader.Open(PathOf("Plant.rtusers"), false, 0, 0);
        EXPECT_EQ(reader.WasEncrypted(), encrypted);
        EXPECT_EQ(Records(reader.m_groups, reader.m_users), EditorRecords());
    }
}

// ----- Open, with the question about unsaved changes.

TEST_F(FileCommands, OpenFileEveryBranch) {
    const std::vector<std::u16string> plant = {u"Line", u"Spare", u"Line\\anna|Shift A|apple",
                                               u"Line\\bob|Shift B|berry"};
    const std::vector<std::u16string> other = {u"Night", u"Night\\carl|Shift C|cherry"};
    struct Case {
        const char* what;
        bool bound;     // the editor's content belongs to Plant.rtusers
        bool modified;  // a new group not saved yet
        int answer;     // to "Save changes?"; 0: not asked
        // The file dialogs in order: an open dialog or not (a save dialog), and its answer (nullptr: cancel).
        std::vector<std::pair<bool, const char*>> dialogs;
        bool opened;          // Other.rtusers is shown
        bool savedToPlant;    // Plant.rtusers holds the new group
        const char* savedAs;  // a file written under a chosen name, or nullptr
        bool modifiedAfter;
    };
    const Case cases[] = {
        {"unmodified, opened", true, false, 0, {{true, "Other.rtusers"}}, true, false, nullptr, false},
        {"unmodified, open cancelled", true, false, 0, {{true, nullptr}}, false, false, nullptr, false},
        {"Yes, bound: saved, then opened", true, true, IDYES, {{true, "Other.rtusers"}}, true, true, nullptr, false},
        {"Yes, bound: saved, open cancelled", true, true, IDYES, {{true, nullptr}}, false, true, nullptr, false},
        {"Yes, not bound, save dialog cancelled: stops",
         false,
         true,
         IDYES,
         {{false, nullptr}},
         false,
         false,
         nullptr,
         true},
        {"Yes, not bound: saved as, then opened",
         false,
         true,
         IDYES,
         {{false, "Saved.rtusers"}, {true, "Other.rtusers"}},
         true,
         false,
         "Saved.rtusers",
         false},
        {"No: opened, changes lost", true, true, IDNO, {{true, "Other.rtusers"}}, true, false, nullptr, false},
        {"No, open cancelled: the changes stay", true, true, IDNO, {{true, nullptr}}, false, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ASSERT_TRUE(CRuntimeUsersProject::WriteUsersFile(PathOf("Plant.rtusers"), Settings().m_project.m_groups,
                                                         Settings().m_project.m_users, false));  // empty
        fs::remove(m_dir / "Saved.rtusers");
        Settings().m_project.Open(PathOf("Plant.quelprj"), false, 0, 0);
        // The editor's content: Plant's records, bound to the file or not.
        CUserGroupList groups;
        CUserList users;
        PlantRecords(groups, users);
        groups.CopyTo(Settings().m_project.m_groups);
        users.CopyTo(Settings().m_project.m_users);
        Settings().m_project.m_fileBound = c.bound;
        CEditUsrDlg& dialog = Create();
        if (c.modified) MakeAChange();
        const std::vector<std::u16string> shown = EditorRecords();
        if (c.answer != 0) m_messages.AnswerNext(c.answer);
        for (const auto& [open, answer] : c.dialogs) {
            if (answer != nullptr) {
                m_files.AnswerPath(PathOf(answer));
            } else {
                m_files.AnswerCancel();
            }
        }

        ClickButton(IDC_LOAD_FILE);

        // The question, asked only with unsaved changes, with Yes and No and no icon.
        if (c.answer != 0) {
            ASSERT_FALSE(m_messages.Calls().empty());
            EXPECT_EQ(m_messages.Calls()[0].text, u"Save changes?");
            EXPECT_EQ(m_messages.Calls()[0].buttons, MessageButtons::YesNo);
            EXPECT_EQ(m_messages.Calls()[0].icon, MessageIcon::None);
        }
        EXPECT_EQ(m_messages.Calls().size(), c.answer != 0 ? 1u : 0u);
        ASSERT_EQ(m_files.Requests().size(), c.dialogs.size());
        for (size_t i = 0; i < c.dialogs.size(); ++i) {
            EXPECT_EQ(m_files.Requests()[i].open, c.dialogs[i].first) << i;
            EXPECT_EQ(m_files.Requests()[i].flags,
                      c.dialogs[i].first ? OFN_FILEMUSTEXIST | OFN_HIDEREADONLY : OFN_CREATEPROMPT | OFN_HIDEREADONLY);
        }

        EXPECT_EQ(EditorRecords(), c.opened ? other : shown);
        EXPECT_EQ(dialog.IsModified(), c.modifiedAfter);
        EXPECT_EQ(FileRecords("Plant.rtusers").size(), c.savedToPlant ? shown.size() : 0u);
        if (c.savedAs != nullptr) {
            EXPECT_EQ(FileRecords(c.savedAs), shown);
        }
        if (c.opened) {
            EXPECT_EQ(Title(), u"Edit Varnolux Users - Other");
            EXPECT_EQ(dialog.Showing(), Shown::Start);
            EXPECT_EQ(dialog.ListRowCount(IDC_ITEM_LIST), 2);
            EXPECT_TRUE(ShownFieldControls(dialog).empty());
            EXPECT_EQ(Settings().m_project.m_users.GetFileName(), PathOf("Other.rtusers"));
        }
    }
}

TEST_F(FileCommands, ASaveThatFailsBeforeOpeningStopsTheOpen) {
    CEditUsrDlg& dialog = Open(false, 0, 9);
    MakeAChange();
    m_messages.AnswerNext(IDYES);
    ClickButton(IDC_LOAD_FILE);
    EXPECT_TRUE(m_files.Requests().empty());
    EXPECT_TRUE(dialog.IsModified());
    EXPECT_EQ(Messages().size(), 3u);  // the question, then anna's and bob's passwords
}

TEST_F(FileCommands, AFileThatCannotBeReadIsNotOpened) {
    for (const char* name : {"Broken.rtusers", "Missing.rtusers"}) {
        SCOPED_TRACE(name);
        Reset();
        CEditUsrDlg& dialog = Open();
        MakeAChange();
        const std::vector<std::u16string> before = EditorRecords();
        m_messages.AnswerNext(IDNO);
        m_files.AnswerPath(PathOf(name));

        ClickButton(IDC_LOAD_FILE);

        // The cause shown; the editor keeps its file, its records and its changes, so that a save can't
        // write an empty list over the file it could not read.
        ASSERT_EQ(Messages().size(), 2u);
        EXPECT_NE(Messages()[1], u"");
        EXPECT_EQ(EditorRecords(), before);
        EXPECT_TRUE(dialog.IsModified());
        EXPECT_EQ(Settings().m_project.m_users.GetFileName(), PathOf("Plant.rtusers"));
        EXPECT_EQ(Title(), u"Edit Varnolux Users - Plant");
    }
}

// ----- Saves that fail.

TEST_F(FileCommands, ASaveOverAFileSizeLimitLeavesTheOldFileAndTheRecords) {
    CEditUsrDlg& dialog = Open();
    // Enough users that the file outgrows the limit.
    for (int n = 0; n < 200; ++n)
        Settings().m_project.m_users.SetUser(MakeUser(u"user" + DecimalText(n), u"Line", u"", u""));
    dialog.ReloadFile();
    MakeAChange();
    const std::string before = ReadFile("Plant.rtusers");
    const std::vector<std::u16string> records = EditorRecords();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    dialog.SaveFile();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(ReadFile("Plant.rtusers"), before);
    EXPECT_EQ(EditorRecords(), records);
    EXPECT_TRUE(dialog.IsModified());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(u"Plant.rtusers"), std::u16string::npos);
    EXPECT_EQ(m_messages.Calls()[0].icon, MessageIcon::Exclamation);
    // Nothing else left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Broken.rtusers", "Other.rtusers", "Plant.rtusers"}));
}

// Whether the process holds a file open in folder that has no name there yet: a save under way.
bool WritesTemporary(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind(folder.string() + "/#", 0) == 0 || target.rfind(folder.string() + "/.", 0) == 0) return true;
    }
    return false;
}

TEST_F(FileCommands, ASaveKilledPartWayLeavesTheOldFile) {
    CEditUsrDlg& dialog = Open();
    for (int n = 0; n < 20000; ++n)
        Settings().m_project.m_users.SetUser(MakeUser(u"user" + DecimalText(n), u"Line", u"Operator", u"pw"));
    dialog.ReloadFile();
    const std::string before = ReadFile("Plant.rtusers");

    for (int delayMs : {0, 5, 20}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dialog.SetSaveEncrypted(true);
            dialog.SaveFile();
            ::_exit(0);
        }
        // Killed once it writes the new file, before it is done.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!WritesTemporary(child, m_dir) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it was killed";
        EXPECT_EQ(ReadFile("Plant.rtusers"), before);
    }
}

}  // namespace
}  // namespace editusr
