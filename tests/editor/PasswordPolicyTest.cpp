// The password policy in the window: a new password that breaks it is refused at its commit (or, with a
// policy that warns, taken with the reason under the field), a save refuses a changed password that breaks
// it, and the password's keypad generates a password, shown readable only in the keypad.

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EditingFixture.h"
#include "input/AlphaKeypadDlg.h"

namespace editusr {
namespace {

using namespace testing_editor;
namespace fs = std::filesystem;

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PasswordPolicyWindow : public Editing {
protected:
    // Takes only the "key = value" lines, each ending in a newline, and puts the section header in
    // front. The ASSERT leaves just this helper, so after rules that do not parse the calling test
    // still runs on, already marked as failed.
    void UsePolicy(const std::string& rules) {
        std::string error;
        ASSERT_TRUE(Settings().m_passwordPolicy.ReadText("[PasswordPolicy]\n" + rules, error)) << error;
    }

    // What the keypad of the password field showed, and the key clicked last in it.
    struct KeypadSeen {
        // Stays false when the active modal window was not the keypad; the other members then keep
        // their defaults and say nothing about it.
        bool opened = false;
        bool hasGenerate = false;
        // The first is read before Generate is clicked, the other two after it; without a Generate
        // click those two stay empty.
        std::u16string initial, generated, title;
        bool masked = false, readable = false;
    };

    // The password's keypad: Generate clicked when asked, then Enter.
    KeypadSeen RunPasswordKeypad(bool generate) {
        KeypadSeen seen;
        // Queued before the command is sent, because SendCommand returns only after the keypad has
        // closed. The timer fires in the keypad's own event loop, while this function is still
        // waiting, so the captured locals are alive.
        QTimer::singleShot(0, [&] {
            auto* keypad = qobject_cast<CAlphaKeypadDlg*>(QApplication::activeModalWidget());
            if (keypad == nullptr) return;
            auto* value = keypad->ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
            seen.opened = true;
            seen.hasGenerate = keypad->GenerateKey() != nullptr;
            // Text and echo mode must be read before the click below, which changes both.
            seen.initial = FromQString(value->text());
            seen.masked = value->echoMode() == QLineEdit::Password;
            if (generate && seen.hasGenerate) {
                QTest::mouseClick(keypad->GenerateKey(), Qt::LeftButton);
                seen.generated = FromQString(value->text());
                seen.readable = value->echoMode() == QLineEdit::Normal;
                seen.title = FromQString(keypad->windowTitle());
            }
            // Closes the keypad, which lets SendCommand return. This runs with or without
            // Generate; otherwise the test would hang in the modal loop.
            QTest::mouseClick(keypad->Control(IDOK), Qt::LeftButton);
        });
        m_dialog->SendCommand(IDC_KEYPAD_PASSWORD);
        return seen;
    }
};

TEST_F(PasswordPolicyWindow, EnforcedPolicyRefusesTheCommitWithTheReason) {
    UsePolicy("minlen = 8\nminclass = 3\nusercheck = 1\ndictcheck = 1\n");
    // The 4 is the minimum length of the -p option, separate from the policy's minlen of 8.
    CEditUsrDlg& dialog = Open(false, 0, 4);
    Click(u"       Anna");
    // Each text passes the rules tested before it, so its message can come from one rule only.
    // "abcdefgh" has the 8 characters but one kind of 3; "xANNA#7Qz" has all four kinds but holds
    // "Anna" in another case; "Password1" has three kinds and no user name, which leaves the
    // dictionary. "abc" is too short for both lengths and shows which one answers first.
    const struct {
        const char16_t* typed;
        const char16_t* message;
    } refused[] = {
        {u"abc", u"Password length must be at least of 4"},  // -p first, in its own words
        {u"abcdefgh",
         u"Password needs characters of at least this many kinds (digits, upper-case, lower-case, others): 3"},
        {u"xANNA#7Qz", u"Password contains the user name"},
        {u"Password1", u"Password is based on a dictionary word"},
    };
    for (const auto& c : refused) {
        m_messages.Clear();
        Type(IDC_PASSWORD, c.typed);
        // Moving the focus out of the password field is what sets off its check.
        ClickInto(IDC_DESCRIPTION);
        EXPECT_EQ(Messages(), std::vector<std::u16string>{c.message});
        EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"secret");
        EXPECT_EQ(dialog.ControlText(IDC_PASSWORD), c.typed) << "the typed text stays, uncommitted";
    }
    m_messages.Clear();
    // Ten characters of all four kinds, without the user name: the same steps now store the
    // password.
    Type(IDC_PASSWORD, u"Xq7#kzPw!m");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"Xq7#kzPw!m");
    EXPECT_EQ(dialog.PasswordWarning(), u"");
}

TEST_F(PasswordPolicyWindow, WarningPolicyShowsTheReasonUnderTheFieldAndCommits) {
    UsePolicy("minclass = 3\nwarn = true\n");
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    // Ten lower-case letters are one kind where the policy asks for 3.
    Type(IDC_PASSWORD, u"abcdefghij");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_TRUE(Messages().empty()) << "no message box";
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"abcdefghij");
    EXPECT_EQ(dialog.PasswordWarning(),
              u"Password needs characters of at least this many kinds (digits, upper-case, lower-case, others): 3");
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("passwordWarning"));
    ASSERT_NE(label, nullptr);
    const QRect field = dialog.Control(IDC_PASSWORD)->geometry();
    // Both rectangles are relative to the parent widget. QRect::bottom() is top + height - 1, so a
    // field at top 100 with height 20 gives 119, and a label starting at 120 passes.
    EXPECT_GE(label->geometry().top(), field.bottom()) << "under the field";
    EXPECT_EQ(label->geometry().left(), field.left());

    Click(u"       bob");
    EXPECT_EQ(dialog.PasswordWarning(), u"") << "it belongs to the record it was typed for";
    Click(u"       Anna");
    Type(IDC_PASSWORD, u"Xq7#kzPw!m");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_EQ(dialog.PasswordWarning(), u"");
}

TEST_F(PasswordPolicyWindow, ReasonsComeFromTheLanguageFile) {
    QTemporaryDir programFolder;
    ASSERT_TRUE(programFolder.isValid());
    QFile language(programFolder.filePath(QStringLiteral("EditUsrLangLOC.xml")));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<Strings PasswordMinClasses=\"Tipi di caratteri richiesti: \" PasswordUserName=\"\"/>\n");
    // Closing flushes the text to disk before the window looks for it.
    language.close();
    // No program is created under this path; only its folder counts, as the place where the
    // language file is found.
    UseProgramFile(FromQString(programFolder.filePath(QStringLiteral("editusr"))));
    UseScreen(800, 600);
    UsePolicy("minclass = 3\nusercheck = 1\ndictcheck = 0\nwarn = true\n");
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    Type(IDC_PASSWORD, u"abcdefghij");
    ClickInto(IDC_DESCRIPTION);
    // The translated text is followed directly by the number from the policy, so its trailing
    // space matters.
    EXPECT_EQ(dialog.PasswordWarning(), u"Tipi di caratteri richiesti: 3");
    // Four kinds, so the class rule passes and the user name is the only reason left.
    Type(IDC_PASSWORD, u"Xq7#ANNAzz");
    ClickInto(IDC_DESCRIPTION);
    EXPECT_EQ(dialog.PasswordWarning(), u"Password contains the user name") << "an empty key: the built-in text";
}

TEST_F(PasswordPolicyWindow, SaveRefusesAChangedPasswordThatBreaksThePolicy) {
    // A copy of the project: the save writes it when it passes.
    std::string pattern = (fs::temp_directory_path() / "editusr-policy-XXXXXX").string();
    // mkdtemp writes the final name into the pattern itself, so the path is built from it only
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::copy_file(Utf16ToUtf8(DataPath("Plant.rtusers")), dir / "Plant.rtusers");
    const std::string before = Slurp(dir / "Plant.rtusers");
    UsePolicy("minclass = 3\n");
    // Only the users file was copied; the project path serves to find Plant.rtusers beside it.
    Settings().m_project.Open(Utf8ToUtf16((dir / "Plant.quelprj").string()), false, 0, 0);
    Create();
    Click(u"       Anna");
    // Refused at the commit, the typed text is taken over by the next commit of another field (a level box).
    Type(IDC_PASSWORD, u"abcdefghij");
    ClickInto(IDC_DESCRIPTION);
    ClickBox(IDC_LEVEL_BOX_FIRST);
    // The stored password now breaks the policy, so the save below has something to refuse.
    ASSERT_EQ(StoredUser(u"Anna").Get(CUser::Password), u"abcdefghij");
    // Drops the refusal from the commit, so that the one message counted below is the save's.
    m_messages.Clear();
    ClickButton(IDC_SAVE_AND_CLOSE);
    ASSERT_EQ(Messages().size(), 1u);
    // Only the first 70 characters are compared; the text goes on with the user concerned, checked
    // below.
    EXPECT_EQ(Messages()[0].substr(0, 70), u"Password needs characters of at least this many kinds (digits, upper-c");
    EXPECT_NE(Messages()[0].find(u"Error is for User: \n"), std::u16string::npos) << Utf16ToUtf8(Messages()[0]);
    EXPECT_NE(Messages()[0].find(u"\\Anna"), std::u16string::npos);
    EXPECT_EQ(Slurp(dir / "Plant.rtusers"), before);
    delete m_dialog.data();
    fs::remove_all(dir);
}

TEST_F(PasswordPolicyWindow, GenerateShowsANewPasswordOnceInTheKeypad) {
    UsePolicy("minlen = 10\nminclass = 4\nusercheck = 1\ndictcheck = 1\n");
    CEditUsrDlg& dialog = Open();
    Click(u"       Anna");
    const KeypadSeen seen = RunPasswordKeypad(true);
    ASSERT_TRUE(seen.opened);
    ASSERT_TRUE(seen.hasGenerate);
    EXPECT_TRUE(seen.masked) << "the stored password is hidden until Generate";
    EXPECT_EQ(seen.initial, u"secret");
    EXPECT_TRUE(seen.readable) << "the generated password is shown in clear";
    EXPECT_EQ(seen.title, u"New password, shown only now: pass it on to the user");
    // Longer than the policy's minimum of 10. The text differs from run to run, so the test checks
    // its length and the policy's verdict, not a fixed value.
    EXPECT_EQ(seen.generated.size(), 12u);
    EXPECT_TRUE(Settings().m_passwordPolicy.Check(seen.generated, u"Anna").Passed());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(StoredUser(u"Anna").Get(CUser::Password), seen.generated) << "Enter commits it";
    EXPECT_EQ(dialog.ControlAs<QLineEdit>(IDC_PASSWORD)->echoMode(), QLineEdit::Password) << "hidden in the field";

    // Once: the keypad opened again shows it hidden, as any stored password.
    const KeypadSeen again = RunPasswordKeypad(false);
    EXPECT_TRUE(again.masked);
    EXPECT_EQ(again.initial, seen.generated);

    // Other fields' keypads have no Generate key.
    bool descriptionHasGenerate = true;
    // The flag starts as true, so a keypad that never opened fails the check at the end instead of
    // passing it unseen.
    QTimer::singleShot(0, [&] {
        auto* keypad = qobject_cast<CAlphaKeypadDlg*>(QApplication::activeModalWidget());
        if (keypad == nullptr) return;
        descriptionHasGenerate = keypad->GenerateKey() != nullptr;
        // Cancel closes the keypad without handing over a new description.
        QTest::mouseClick(keypad->Control(IDCANCEL), Qt::LeftButton);
    });
    m_dialog->SendCommand(IDC_KEYPAD_DESCRIPTION);
    EXPECT_FALSE(descriptionHasGenerate);
}

}  // namespace
}  // namespace editusr
