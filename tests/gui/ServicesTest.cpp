/*
 * Exercises the service seams for message boxes, file dialogs, settings, the screen and the
 * on-screen keyboard's language. Some tests put a scripted or fake double into a process-wide slot
 * with Install, make calls through that slot and then read the answers or the recorded calls.
 * Others run the Qt-backed classes against a temporary settings file or the real primary screen,
 * or check plain conversions that need no slot. The slot outlives a test while the doubles are
 * locals, so a test that fills it puts nullptr back before it ends.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include "gui/FakeProfile.h"
#include "gui/MessageBoxService.h"
#include "gui/QtFileDialog.h"
#include "gui/QtProfile.h"
#include "gui/QtScreenSystem.h"
#include "gui/QtSoftInputPanel.h"
#include "gui/ScriptedFileDialog.h"
#include "gui/ScriptedMessageBox.h"

namespace editusr {
namespace {

TEST(MessageBoxService, ScriptedDoubleRecordsAndAnswers) {
    CScriptedMessageBox box;
    CMessageBoxService::Install(&box);
    // The queued answer waits for a question: the Ok-only error box on the next line returns IDOK
    // without using it up, and the first YesNo box takes it.
    box.AnswerNext(IDYES);
    EXPECT_EQ(AfxMessageBox(u"User already present", MessageIcon::Error), IDOK);
    EXPECT_EQ(AfxMessageBox(u"Save changes?", MessageIcon::None, MessageButtons::YesNo), IDYES);
    EXPECT_EQ(AfxMessageBox(u"Save changes?", MessageIcon::None, MessageButtons::YesNo), IDNO)
        << "an unscripted question is answered No";
    EXPECT_EQ(AfxMessageBox(u"Group already present"), IDOK);
    // Uninstalled ahead of the ASSERT below, which returns from the test when it fails and would
    // otherwise leave the slot pointing at a dead local.
    CMessageBoxService::Install(nullptr);

    ASSERT_EQ(box.Calls().size(), 4u);
    EXPECT_EQ(box.Calls()[0].text, u"User already present");
    EXPECT_EQ(box.Calls()[0].icon, MessageIcon::Error);
    EXPECT_EQ(box.Calls()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(box.Calls()[1].buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.Calls()[3].icon, MessageIcon::None);
    // Current() returns a reference even after Install(nullptr), so there has to be another
    // service behind it.
    EXPECT_NE(&CMessageBoxService::Current(), &box);
}

TEST(FileDialogService, ScriptedDoubleAnswersPathsAndCancels) {
    CScriptedFileDialog files;
    CFileDialogService::Install(&files);
    // Answers are used in the order they were queued: the path for the first Run, the cancel for
    // the second, and nothing is left for the third.
    files.AnswerPath(u"/tmp/Plant.rtusers");
    files.AnswerCancel();
    FileDialogRequest save{false, u"Runtime Users (*.rtusers)|*.rtusers", u"*.rtusers", u"rtusers",
                           OFN_CREATEPROMPT | OFN_HIDEREADONLY};
    EXPECT_EQ(CFileDialogService::Current().Run(save), std::optional<std::u16string>(u"/tmp/Plant.rtusers"));
    EXPECT_EQ(CFileDialogService::Current().Run(save), std::nullopt);
    EXPECT_EQ(CFileDialogService::Current().Run(save), std::nullopt) << "an unscripted dialog is cancelled";
    CFileDialogService::Install(nullptr);
    ASSERT_EQ(files.Requests().size(), 3u);
    EXPECT_FALSE(files.Requests()[0].open);
    // OFN_CREATEPROMPT is 0x2000 and OFN_HIDEREADONLY is 0x4, so this pins the Win32 values as
    // well as their unchanged passage into the request.
    EXPECT_EQ(files.Requests()[0].flags, 0x2004u);
}

TEST(FileDialogService, NameFiltersForQt) {
    struct Case {
        std::u16string_view filter;
        QStringList expected;
    };
    // A filter is a run of label|patterns pairs. Semicolons between patterns become spaces,
    // closing bars add no further filter, and a label that already ends in its pattern, as in the
    // first two cases, does not get it a second time. A label without a pattern still yields an
    // entry, with empty parentheses.
    const Case cases[] = {
        {u"Runtime Users (*.rtusers)|*.rtusers", {"Runtime Users (*.rtusers)"}},
        {u"Runtime Users (*.rtusers)|*.rtusers||", {"Runtime Users (*.rtusers)"}},
        {u"Users|*.rtusers;*.xml|All files|*.*|", {"Users (*.rtusers *.xml)", "All files (*.*)"}},
        {u"", {}},
        {u"Odd|", {"Odd ()"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CQtFileDialog::NameFilters(c.filter), c.expected);
}

TEST(ProfileService, QSettingsInteger) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath(QStringLiteral("EditUsr.conf"));
    {
        // The inner scope matters: QSettings writes pending changes when it is destroyed, so the
        // file is on disk before the profile opens it.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("General/AlphaNumericPadFontSize"), 10);
        settings.setValue(QStringLiteral("General/Broken"), QStringLiteral("ten"));
    }
    CQtProfile profile(path);
    EXPECT_EQ(profile.GetProfileInt(u"General", u"AlphaNumericPadFontSize", 14), 10);
    EXPECT_EQ(profile.GetProfileInt(u"General", u"Missing", 14), 14);
    // Text that is no number gives the caller's default, not the 0 a failed conversion would
    // leave.
    EXPECT_EQ(profile.GetProfileInt(u"General", u"Broken", 14), 14);
    EXPECT_EQ(profile.GetProfileInt(u"Other", u"AlphaNumericPadFontSize", 14), 14);

    // A hand-written [General] section.
    QString handWritten = dir.filePath(QStringLiteral("hand.conf"));
    // QSettings treats a [General] section as keys without a group, and stores a key set as
    // General/... under [%General]. The profile has to find the value in both forms, and this file
    // covers the one QSettings did not write above.
    QFile file(handWritten);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nAlphaNumericPadFontSize=12\n");
    file.close();
    EXPECT_EQ(CQtProfile(handWritten).GetProfileInt(u"General", u"AlphaNumericPadFontSize", 14), 12);

    CFakeProfile fake;
    fake.Set(u"General", u"AlphaNumericPadFontSize", 9);
    CProfileService::Install(&fake);
    EXPECT_EQ(CProfileService::Current().GetProfileInt(u"General", u"AlphaNumericPadFontSize", 14), 9);
    EXPECT_EQ(CProfileService::Current().GetProfileInt(u"General", u"Other", 14), 14);
    CProfileService::Install(nullptr);
}

TEST(ScreenService, PrimaryScreenIntoTheSystemSeam) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    CQtScreenSystem::InstallForApplication();
    ScreenSize size = CSystem::Current().GetScreenSize();
    // The size was copied out while the Qt system was installed, so the slot can be reset before
    // the checks.
    CSystem::Install(nullptr);
    EXPECT_EQ(size.width, screen->size().width());
    EXPECT_EQ(size.height, screen->size().height());
    EXPECT_GT(size.width, 0);
}

// LanguageLocale matches three-letter codes whatever their case, and two codes may share a locale,
// as DEU and GER do. A code it does not know, including the two-letter IT, gives no locale rather
// than a default.
TEST(SoftInputPanelService, KeysFollowTheProjectsLanguage) {
    struct Case {
        const char16_t* language;
        const char* locale;  // nullptr: none
    };
    const Case cases[] = {
        {u"ITA", "it_IT"}, {u"ita", "it_IT"}, {u"DEU", "de_DE"}, {u"GER", "de_DE"}, {u"FRA", "fr_FR"},
        {u"ENG", "en_GB"}, {u"ENU", "en_US"}, {u"ESP", "es_ES"}, {u"PTB", "pt_BR"}, {u"XYZ", nullptr},
        {u"IT", nullptr},  {u"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QLocale> locale = LanguageLocale(c.language);
        SCOPED_TRACE(QString::fromUtf16(c.language).toStdString());
        // Stops the test on a mismatch, because the comparison below would otherwise build a
        // string from a null c.locale.
        ASSERT_EQ(locale.has_value(), c.locale != nullptr);
        if (locale) {
            EXPECT_EQ(locale->name().toStdString(), c.locale);
        }
    }

    // The system's locale wins when its language is among the project's, even if it is not first:
    // Italian is taken here although ENG leads the list. QLocale::c() stands for a system language
    // that matches none of them. The last case shows that the system's language alone is not
    // enough: the project must list it.
    const std::vector<std::u16string> plant{u"ENG", u"ITA"};
    EXPECT_EQ(PanelLocale(plant, QLocale(QLocale::Italian))->name(), QStringLiteral("it_IT")) << "the system's";
    EXPECT_EQ(PanelLocale(plant, QLocale::c())->name(), QStringLiteral("en_GB")) << "else the first";
    EXPECT_EQ(PanelLocale({u"XYZ", u"ITA"}, QLocale::c())->name(), QStringLiteral("it_IT")) << "the first known";
    EXPECT_FALSE(PanelLocale({}, QLocale::c()).has_value());
    EXPECT_FALSE(PanelLocale({u"XYZ"}, QLocale(QLocale::Italian)).has_value());
}

}  // namespace
}  // namespace editusr
