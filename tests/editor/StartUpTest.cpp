// The program's start-up: command line, screen class, project, site key and the main window; the window's
// about box, Enter, Cancel and the close box.

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "EditorTestSupport.h"
#include "about/AboutDlg.h"
#include "crypt/FileKey.h"
#include "editor/PageLayout.h"
#include "editusr/EditUsrApp.h"
#include "gui/QtText.h"
#include "resources/FieldCanvas.h"

namespace editusr {
namespace {

using namespace testing_editor;

// Each test sets up screen, profile and settings first, then builds a CEditUsrApp, hands
// InitInstance the arguments and reads the result from the main window, the settings and the
// recorded message boxes. InitInstance is expected to succeed even when a key or users file is
// refused, so a failure shows up as a message and an unbound window. SiteKey adds a key path kept
// in temporary settings, and AboutBoxOpenedBy drives a modal box from timers. The last test needs
// no application, since ProjectLanguages works from the arguments alone.
class StartUp : public EditorTest {};

TEST_F(StartUp, EmptyCommandLine) {
    CEditUsrApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CEditUsrDlg* dialog = app.MainWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Varnolux Users"));
    EXPECT_EQ(dialog->ListRowCount(IDC_ITEM_LIST), 0);
    // With no file bound a group can still be added; adding a user and deleting stay off, as the
    // list has no row to act on.
    EXPECT_TRUE(dialog->IsControlEnabled(IDC_ADD_GROUP));
    EXPECT_FALSE(dialog->IsControlEnabled(IDC_ADD_USER));
    EXPECT_FALSE(dialog->IsControlEnabled(IDC_DELETE));
    EXPECT_EQ(ShownFieldControls(*dialog), std::set<int>());
    EXPECT_EQ(dialog->Showing(), Shown::Start);
    EXPECT_TRUE(dialog->LanguageNames().empty());
    EXPECT_EQ(dialog->TabPageCount(IDC_TAB), 3);
    EXPECT_EQ(dialog->SaveEncrypted(), 0);
    // No language file beside the program: every text is built in, the Help button reads "?".
    EXPECT_EQ(dialog->ControlText(IDC_HELP_BUTTON), u"?");
    EXPECT_EQ(dialog->ControlText(IDC_ADD_USER), u"Add User");
    EXPECT_EQ(dialog->ControlText(IDC_LEVEL_BOX_LAST), u"lev.16");
    EXPECT_TRUE(m_messages.Calls().empty());
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(StartUp, ProjectWithSwitches) {
    CEditUsrApp app;
    // The number follows its letter directly: -u4 gives a minimum name length of 4, -p6 a minimum
    // password length of 6. The path may come after the switches.
    ASSERT_TRUE(app.InitInstance({"-e", "-u4", "-p6", "-c", Utf16ToUtf8(PlantProject())}));
    CEditUsrDlg& dialog = *app.MainWindow();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Varnolux Users - Plant"));
    EXPECT_EQ(dialog.SaveEncrypted(), 1);
    const CRuntimeUsersProject& project = app.Settings().m_project;
    EXPECT_TRUE(project.m_checkDescriptions);
    EXPECT_EQ(project.m_minNameLength, 4);
    EXPECT_EQ(project.m_minPasswordLength, 6);
    EXPECT_TRUE(project.m_saveEncrypted);
    // The -e switch has to reach three places: the window's SaveEncrypted, the project's flag and
    // the settings' own flag.
    EXPECT_TRUE(app.Settings().m_saveEncrypted);
    // Plantstring.ENG, Plantstring.bak and Plantstring.BAK: one language.
    EXPECT_EQ(dialog.LanguageNames(), std::vector<std::u16string>{u"ENG"});
    EXPECT_EQ(dialog.ComboCount(IDC_LANGUAGE), 1);
    EXPECT_EQ(dialog.ComboItemText(IDC_LANGUAGE, 0), u"ENG");
    EXPECT_GT(dialog.ListRowCount(IDC_ITEM_LIST), 0);
}

TEST_F(StartUp, TemplateAndKeypadFontByScreen) {
    struct Case {
        int width, height;
        int templateId, fontSize;
    };
    // 11 differs from the 8 expected on small screens, so the cases tell a font size read from the
    // profile from one that overrides it.
    m_profile.Set(u"General", u"AlphaNumericPadFontSize", 11);
    // Both sides must be small for template 1002. 400x240 and 480x272 get it with font 8, but
    // 640x240 is too wide and 480x640 too high, so these keep 102 and the profile's 11.
    for (const Case& c : {Case{800, 600, 102, 11}, Case{400, 240, 1002, 8}, Case{480, 272, 1002, 8},
                          Case{640, 240, 102, 11}, Case{480, 640, 102, 11}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The screen must be set before the application starts, because the template is chosen
        // during start-up; hence a new application for each case.
        UseScreen(c.width, c.height);
        CEditUsrApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(app.TemplateId(), c.templateId);
        EXPECT_EQ(app.MainWindow()->TemplateId(), c.templateId);
        EXPECT_EQ(app.Settings().m_keypadFontSize, c.fontSize);
        // The whole window fits the screen, title bar included.
        const int titleBar = app.MainWindow()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        EXPECT_LE(app.MainWindow()->width(), c.width);
        // A widget's height() leaves out the window frame, so the title bar is added: on 400x240
        // the two together may take at most 240.
        EXPECT_LE(app.MainWindow()->height() + titleBar, c.height);
        // The bottom buttons lie inside the window.
        const QRect cancel = app.MainWindow()->ControlRect(IDCANCEL);
        EXPECT_LE(cancel.bottom(), app.MainWindow()->height());
        EXPECT_LE(app.MainWindow()->ControlRect(IDC_ADD_GROUP).right(), app.MainWindow()->width());
    }
}

TEST_F(StartUp, InvalidUsersFileIsReportedAndTheEditorStartsUnbound) {
    CEditUsrApp app;
    ASSERT_TRUE(app.InitInstance({Utf16ToUtf8(DataPath("Broken.quelprj"))}));
    // This stops the test unless there is exactly one message, since the next lines index the
    // first one.
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_EQ(m_messages.Calls()[0].text, u"Invalid file format!");
    EXPECT_EQ(m_messages.Calls()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(app.MainWindow()->windowTitle(), QStringLiteral("Edit Varnolux Users"));
    EXPECT_EQ(app.MainWindow()->ListRowCount(IDC_ITEM_LIST), 0);
}

// The site's key file named by the profile (General/FileKeyPath).
class SiteKey : public EditorTest {
protected:
    void SetUp() override {
        // The base set-up runs first. The settings path must then be redirected before a QSettings
        // object is created, as setPath does not affect existing ones.
        EditorTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    }
    void TearDown() override {
        // The entry is removed while the test's settings are still in place, so no later test
        // starts with this key path.
        SetKeyPath(QString());
        EditorTest::TearDown();
    }
    // An empty path removes the entry instead of storing an empty value. The local QSettings
    // writes its change out when it is destroyed on return, before the application reads it.
    void SetKeyPath(const QString& path) {
        QSettings settings(QStringLiteral("DelvoEditUser"), QStringLiteral("EditUsr"));
        if (path.isEmpty()) {
            settings.remove(QStringLiteral("General/FileKeyPath"));
        } else {
            settings.setValue(QStringLiteral("General/FileKeyPath"), path);
        }
    }
    // Returns the path of a file of the given size; the local QFile closes on return, so the bytes
    // are on disk by then. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    QString WriteKeyFile(const char* name, int size) {
        QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        // Gives varied bytes, cut to eight bits: 3, 10, 17 and so on, with index 37 giving 262,
        // stored as 6.
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(SiteKey, AGoodKeyFileIsInstalledForTheRun) {
    SetKeyPath(WriteKeyFile("site.key", CFileKey::Size));
    {
        CEditUsrApp app;
        ASSERT_TRUE(app.InitInstance({Utf16ToUtf8(PlantProject())}));
        EXPECT_TRUE(m_messages.Calls().empty());
        EXPECT_FALSE(CFileKey::Current().IsDefault());
        EXPECT_EQ(app.MainWindow()->windowTitle(), QStringLiteral("Edit Varnolux Users - Plant"));
    }
    // The current key is shared state that outlives the application object, so this check stands
    // outside the block: destroying the application must bring the default key back.
    EXPECT_TRUE(CFileKey::Current().IsDefault());
}

TEST_F(SiteKey, AWrongKeyFileIsReportedAndNoUsersFileIsOpened) {
    // 40 bytes is the wrong size, and that alone makes the key file unacceptable here.
    const QString path = WriteKeyFile("short.key", 40);
    SetKeyPath(path);
    CEditUsrApp app;
    ASSERT_TRUE(app.InitInstance({Utf16ToUtf8(PlantProject())}));
    ASSERT_EQ(m_messages.Calls().size(), 1u);
    EXPECT_EQ(m_messages.Calls()[0].icon, MessageIcon::Error);
    EXPECT_NE(ToQString(m_messages.Calls()[0].text).indexOf(QStringLiteral("short.key")), -1);
    EXPECT_TRUE(CFileKey::Current().IsDefault());
    // The project path was valid, yet it must stay unopened once the site key is refused.
    EXPECT_FALSE(app.Settings().m_project.m_fileBound);
    EXPECT_EQ(app.MainWindow()->windowTitle(), QStringLiteral("Edit Varnolux Users"));
    EXPECT_EQ(app.MainWindow()->ListRowCount(IDC_ITEM_LIST), 0);
}

// ----- The window's keys and closing.

// Runs trigger and returns the title of the modal about box it opened (closing it), empty when none.
QString AboutBoxOpenedBy(const std::function<void()>& trigger) {
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Only a CAboutDlg counts; another modal widget leaves the title empty, and the caller's
        // comparison then fails.
        if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
            title = about->windowTitle();
            about->EndDialog(IDOK);
        }
    });
    // Polling must start before the trigger, which does not return while the modal box runs its
    // own event loop; the timers fire inside that loop.
    poll.start(10);
    // After three seconds whatever modal widget is open gets closed, so an unexpected box fails
    // the test instead of hanging it.
    QTimer::singleShot(3000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    trigger();
    return title;
}

TEST_F(StartUp, HelpButtonAndF1OpenTheAboutBox) {
    CEditUsrApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CEditUsrDlg& dialog = *app.MainWindow();
    EXPECT_EQ(AboutBoxOpenedBy([&] { QTest::mouseClick(dialog.Control(IDC_HELP_BUTTON), Qt::LeftButton); }),
              QStringLiteral("Varnolux Users"));
    EXPECT_EQ(AboutBoxOpenedBy([&] { QTest::keyClick(dialog.List(IDC_ITEM_LIST), Qt::Key_F1); }),
              QStringLiteral("Varnolux Users"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StartUp, EnterNeverClosesTheWindow) {
    CEditUsrApp app;
    ASSERT_TRUE(app.InitInstance({Utf16ToUtf8(PlantProject())}));
    CEditUsrDlg& dialog = *app.MainWindow();
    QTest::keyClick(dialog.List(IDC_ITEM_LIST), Qt::Key_Return);
    ClickRow(dialog, FindRow(dialog, u"       Anna"));
    QTest::keyClick(dialog.Control(IDC_NAME), Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the keypad's; Qt reports them as different keys, so
    // both are tried.
    QTest::keyClick(dialog.Control(IDC_NAME), Qt::Key_Enter, Qt::KeypadModifier);
    // Carries out deletions queued with deleteLater. Without it a window closed by Enter could
    // still exist and the checks would pass wrongly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Must come before dialog is used again, since that reference would dangle if the window were
    // gone.
    ASSERT_NE(app.MainWindow(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(StartUp, CancelAndTheCloseBoxCloseTheWindow) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        CEditUsrApp app;
        ASSERT_TRUE(app.InitInstance({Utf16ToUtf8(PlantProject())}));
        // QPointer turns null when the window is deleted, so it can be tested after the close,
        // where a plain pointer would dangle.
        QPointer<CEditUsrDlg> dialog = app.MainWindow();
        if (closeBox) {
            dialog->close();
        } else {
            QTest::mouseClick(dialog->Control(IDCANCEL), Qt::LeftButton);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(app.MainWindow(), nullptr);
        // Nothing was edited, so closing must not ask anything.
        EXPECT_TRUE(m_messages.Calls().empty());
    }
}

TEST(StartUpLanguages, TheProjectsLanguagesAreFoundBeforeTheApplicationStarts) {
    // Qt's options and their values are passed over; the editor's options are no part of the path.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The files stay empty because only their names matter: project name, then "string.", then the
    // language. Otherstring.FRA belongs to another project and must not be found.
    for (const char* name : {"Line 2string.ITA", "Line 2string.DEU", "Otherstring.FRA"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::string project = folder.filePath(QStringLiteral("Line 2.quelprj")).toStdString();
    // Listed in sorted order, to match the sorting of the found names below.
    const std::vector<std::u16string> line2{u"DEU", u"ITA"};
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::u16string> languages;
    };
    const Case cases[] = {
        {{project}, line2},
        {{"-platform", "offscreen", "-e", "-u4", project}, line2},
        {{"--display", ":0", project, "-c"}, line2},
        {{"-e"}, {}},
        {{folder.filePath(QStringLiteral("None.quelprj")).toStdString()}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> found = CEditUsrApp::ProjectLanguages(c.arguments);
        std::sort(found.begin(), found.end());
        // The label reads the first argument, so every case needs at least one.
        EXPECT_EQ(found, c.languages) << c.arguments.front();
    }
}

}  // namespace
}  // namespace editusr
