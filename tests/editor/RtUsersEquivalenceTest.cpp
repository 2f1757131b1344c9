// The same edits made in the editor window and by rtusers give the same users file byte for byte: add a
// group, add two users to it, rename the group, change fields of the group and the users (a password
// among them) and delete a user. The clock stands still for both, so TimePassword is the same.

#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestSupport.h"
#include "cli/InProcess.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;
using namespace testing_editor;

static_assert(testing_cli::kTestNow.year == kTestNow.year && testing_cli::kTestNow.second == kTestNow.second,
              "both front ends run at the same time");

class RtUsersEquivalence : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "editusr-equivalence-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        for (const char* name : {"editor.rtusers", "rtusers.rtusers"})
            fs::copy_file(fs::path(EDITUSR_TEST_DATA) / "cli" / "edit.rtusers", m_dir / name);
    }
    void TearDown() override {
        fs::remove_all(m_dir);
        EditorTest::TearDown();
    }

    // Shows the record of a row as a tap on it does.
    void Select(CEditUsrDlg& dialog, std::u16string_view row) {
        const int index = FindRow(dialog, row);
        ASSERT_GE(index, 0) << Utf16ToUtf8(row);
        dialog.ListSelectRow(IDC_ITEM_LIST, index);
        dialog.OnItemClick();
    }
    // A field typed into and left: taken and committed.
    static void Type(CEditUsrDlg& dialog, int id, std::u16string_view text) {
        dialog.SetControlText(id, text);
        dialog.TakeValues();
        dialog.CommitRecord();
    }

    fs::path m_dir;
};

TEST_F(RtUsersEquivalence, TheSameEditsGiveTheSameFile) {
    // In the window.
    CAppSettings settings;
    settings.m_project.Open(Utf8ToUtf16((m_dir / "editor.quelprj").string()), false, 0, 0);
    CEditUsrDlg* dialog = new CEditUsrDlg(settings, 102);
    ASSERT_TRUE(dialog->Create());
    dialog->show();

    dialog->NewGroup();
    dialog->SetControlText(IDC_NAME, u"Line 7");
    dialog->CheckNameField();
    for (const char16_t* user : {u"Pia", u"Ugo"}) {
        Select(*dialog, u"+ Line 7");
        dialog->NewUser();
        dialog->SetControlText(IDC_NAME, user);
        dialog->CheckNameField();
    }
    Select(*dialog, u"+ Line 7");
    dialog->SetControlText(IDC_NAME, u"Line 8");
    dialog->CheckNameField();
    dialog->SetControlText(IDC_DESCRIPTION, u"Line eight");
    dialog->CheckDescriptionField();

    Select(*dialog, u"       Pia");
    Type(*dialog, IDC_EMAIL, u"pia@plant.example");
    dialog->SetControlText(IDC_DESCRIPTION, u"Pia Neri");
    dialog->CheckDescriptionField();
    dialog->SetControlText(IDC_PASSWORD, u"pia123");
    dialog->CheckPasswordField();
    for (int box = 3; box <= 16; ++box) dialog->CheckControl(IDC_LEVEL_BOX_FIRST + box - 1, false);
    dialog->TakeValues();
    dialog->CommitRecord();

    Select(*dialog, u"       Ugo");
    Type(*dialog, IDC_LEVEL, u"User Level 3 (3)");
    Select(*dialog, u"       Ugo");
    dialog->DeleteItem();
    dialog->SaveFile();  // the file is bound: no dialog
    EXPECT_FALSE(dialog->IsModified());
    delete dialog;

    // By rtusers.
    const std::string file = (m_dir / "rtusers.rtusers").string();
    const std::vector<std::vector<std::string>> commands = {
        {"group", "add", file, "Line 7"},
        {"user", "add", file, "Pia", "--group", "Line 7"},
        {"user", "add", file, "Ugo", "--group", "Line 7"},
        {"group", "rename", file, "Line 7", "Line 8"},
        {"group", "set", file, "Line 8", "--Description", "Line eight"},
        {"user", "set", file, "Pia", "--Email", "pia@plant.example", "--Description", "Pia Neri", "--password-stdin",
         "--access", "1,2"},
        {"user", "set", file, "Ugo", "--Level", "3"},
        {"user", "delete", file, "Ugo"},
    };
    for (const auto& command : commands) {
        testing_cli::Outcome outcome = testing_cli::RunInProcess(command, "pia123\n");
        ASSERT_EQ(outcome.exitCode, 0) << command[0] << " " << command[1] << ": " << outcome.err;
    }
    UseScreen(800, 600);  // the test machine's clock again

    const std::string edited = testing_cli::Slurp(m_dir / "editor.rtusers");
    EXPECT_EQ(testing_cli::Slurp(file), edited);
    // The edits did happen.
    const std::u16string text(reinterpret_cast<const char16_t*>(edited.data()), edited.size() / 2);
    for (const char16_t* part :
         {u"Line eight", u"pia@plant.example", u"AccessLevel=\"196608\"", u"TimePassword=\"2026-12-16T09:05:07Z\""})
        EXPECT_NE(text.find(part), std::u16string::npos) << Utf16ToUtf8(part);
    EXPECT_EQ(text.find(u"Ugo"), std::u16string::npos);
}

}  // namespace
}  // namespace editusr
