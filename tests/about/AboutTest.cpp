/*
 * Checks the texts the about box shows for program files with different version blocks. Each test
 * describes a block, Program writes it into a small ELF file, and OpenAboutBox makes that file
 * look like the running program while the dialog is created. The title, version and legal texts
 * come back as plain strings to compare. The last test uses the real path of the test program
 * instead.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "ProgramFile.h"
#include "about/AboutDlg.h"
#include "about/VersionBlockWriter.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace editusr {
namespace {

using testing_files::MakeProgramFile;
using testing_files::WriteFile;

// Replaces only the path of the running program, which is how a test points the dialog at its own
// file.
class FakeModule : public CSystem {
public:
    explicit FakeModule(std::u16string path) : m_path(std::move(path)) {}
    std::u16string GetModuleFileName() const override { return m_path; }

private:
    std::u16string m_path;
};

struct AboutTexts {
    std::u16string title, version, legal;
};

AboutTexts OpenAboutBox(const std::u16string& modulePath) {
    FakeModule module(modulePath);
    CSystem::Install(&module);
    CAboutDlg about;
    bool created = about.Create();
    // The fake is a local, so it is taken out before the function returns. The texts are read
    // after that, which means Create must already have filled them in.
    CSystem::Install(nullptr);
    EXPECT_TRUE(created);
    EXPECT_FALSE(about.windowIcon().isNull());
    return {about.windowTitle().toStdU16String(), about.ControlText(IDC_ABOUT_VERSION),
            about.ControlText(IDC_ABOUT_LEGAL)};
}

class AboutBox : public testing::Test {
protected:
    // Null content gives a program file without a version section, as opposed to one with an empty
    // block. The counter gives each file of a test its own name.
    std::u16string Program(const VersionBlockContent* content) {
        std::string path = m_dir.filePath(QStringLiteral("program%1").arg(m_count++)).toStdString();
        if (content == nullptr) {
            WriteFile(path, MakeProgramFile(nullptr));
        } else {
            std::vector<uint8_t> block = CVersionBlockWriter::Build(*content);
            WriteFile(path, MakeProgramFile(&block));
        }
        return Utf8ToUtf16(path);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(AboutBox, TextsFromTheVersionResource) {
    VersionBlockContent content;
    content.fixedInfo = CVersionBlockWriter::FixedInfoFor(u"1.4.2");
    content.stringTables.push_back(
        {u"040904E4", {{u"ProductName", u"EditUsr"}, {u"FileVersion", u"1.4.2"}, {u"LegalCopyright", u"(C) X"}}});
    // Language 0x0409 and code page 0x04E4 together name the string table 040904E4 above.
    content.translations = std::vector<VersionTranslation>{{0x0409, 0x04E4}};
    AboutTexts texts = OpenAboutBox(Program(&content));
    EXPECT_EQ(texts.title, u"Varnolux Users");
    EXPECT_EQ(texts.version, u"EditUsr ver. 1.4.2");
    EXPECT_EQ(texts.legal, u"(C) X");
}

TEST_F(AboutBox, ProgramWithoutVersionResource) {
    AboutTexts texts = OpenAboutBox(Program(nullptr));
    EXPECT_EQ(texts.title, u"Varnolux Users");
    // Name and version are empty here, yet the version text is still put together from them,
    // leaving only the fixed part between.
    EXPECT_EQ(texts.version, u" ver. ");
    EXPECT_EQ(texts.legal, u"");
}

TEST_F(AboutBox, OnlyTranslationItalian) {
    VersionBlockContent content;
    content.stringTables.push_back({u"040904E4", {{u"ProductName", u"Users"}, {u"FileVersion", u"1"}}});
    // The table the translation names comes second, so taking simply the first one would show
    // "Users ver. 1".
    content.stringTables.push_back(
        {u"041004E4", {{u"ProductName", u"Utenti"}, {u"FileVersion", u"2.0"}, {u"LegalCopyright", u"(C) IT"}}});
    content.translations = std::vector<VersionTranslation>{{0x0410, 0x04E4}};
    AboutTexts texts = OpenAboutBox(Program(&content));
    EXPECT_EQ(texts.version, u"Utenti ver. 2.0");
    EXPECT_EQ(texts.legal, u"(C) IT");
}

TEST_F(AboutBox, NoTranslationTableReadsUsEnglish) {
    VersionBlockContent content;
    // The Italian table comes first and has no FileVersion: the expected texts can only come from
    // 040904E4.
    content.stringTables.push_back({u"041004E4", {{u"ProductName", u"Utenti"}}});
    content.stringTables.push_back({u"040904E4", {{u"ProductName", u"Users"}, {u"FileVersion", u"5.1"}}});
    AboutTexts texts = OpenAboutBox(Program(&content));
    EXPECT_EQ(texts.version, u"Users ver. 5.1");
    EXPECT_EQ(texts.legal, u"");
}

TEST_F(AboutBox, UnknownProgramPathKeepsTheTemplateTexts) {
    // With no path the version and legal texts stay as the dialog was made with them, unlike a
    // file without a version block, where they are replaced by empty values.
    AboutTexts texts = OpenAboutBox(u"");
    EXPECT_EQ(texts.title, u"Varnolux Users");
    EXPECT_EQ(texts.version, u"EditUsr Version 1.0");
    EXPECT_EQ(texts.legal, u"Copyright (C)");
}

TEST_F(AboutBox, TheRealProgram) {
    // The argument is evaluated before OpenAboutBox installs its fake, so this is the path of the
    // test program itself.
    AboutTexts texts = OpenAboutBox(CSystem::Current().GetModuleFileName());
    EXPECT_EQ(texts.version, u"EditUsr ver. " + ToU16(EDITUSR_VERSION));
    EXPECT_EQ(texts.legal, ToU16(EDITUSR_LEGAL_NOTICE));
}

}  // namespace
}  // namespace editusr
