/*
 * Runs two loaders over prepared files and checks which values change and which keep their
 * defaults. ReadTerminalSettings fills a CAppSettings and returns whether the file was read; the
 * effect of LoadLanguageFile is seen through LocalizedText. The last test also reads the example
 * language file through CXmlArchive, to see the file's own content before any fallback.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AppSettings.h"
#include "app/Localization.h"
#include "platform/Text.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

std::u16string Fixture(const std::string& name) {
    return Utf8ToUtf16(std::string(EDITUSR_TEST_DATA) + "/app/" + name);
}

TEST(TerminalSettings, ForwardOnlyLookupsAndDefaults) {
    struct Case {
        std::string file;
        std::u16string font;
        bool sip;
        bool wide;
        bool read;
    };
    // The defaults are MS Sans Serif, the input panel shown and the keypad not wide, as
    // missing.ini gives them. A file can be read and still change nothing, as no-general.ini does.
    // An empty font is taken over as empty, unlike a missing one.
    const Case cases[] = {
        {"missing.ini", u"MS Sans Serif", true, false, false},
        {"example.ini", u"Tahoma", false, true, true},
        {"negative-sip-wide-2.ini", u"MS Sans Serif", false, true, true},
        {"wide-outside-pad.ini", u"Arial", true, false, true},
        {"sip-before-font.ini", u"Courier", true, false, true},  // ShowSIP stands before the font: not seen
        {"empty-font.ini", u"", true, false, true},              // "abc" is no number: the setting stays
        {"capital-n-pad.ini", u"MS Sans Serif", true, false, true},
        {"no-general.ini", u"MS Sans Serif", true, false, true},
    };
    for (const Case& c : cases) {
        // A fresh object for each file, so values of an earlier row cannot pass for defaults.
        CAppSettings settings;
        EXPECT_EQ(settings.ReadTerminalSettings(Fixture(c.file)), c.read) << c.file;
        EXPECT_EQ(settings.m_keypadFontName, c.font) << c.file;
        EXPECT_EQ(settings.m_showSoftInputPanel, c.sip) << c.file;
        EXPECT_EQ(settings.m_wideKeypad, c.wide) << c.file;
    }
}

TEST(Localization, LanguageFileTextsFallBackToBuiltInOnes) {
    struct Case {
        std::string file;
        std::u16string title, help, groups;
    };
    // Id 178 gives "?" for the first two files and "Help" for title-only.xml, so these rows must
    // not be made alike.
    const Case cases[] = {
        {"missing.xml", u"Edit Varnolux Users", u"?", u"Groups"},
        {"no-strings.xml", u"Edit Varnolux Users", u"?", u"Groups"},
        {"title-only.xml", u"Only the title", u"Help", u"Groups"},
        {"title-help.xml", u"Utenti", u"Aiuto", u"Groups"},  // an empty attribute gives the built-in text
    };
    for (const Case& c : cases) {
        CLocalization texts;
        texts.LoadLanguageFile(Fixture(c.file));
        EXPECT_EQ(texts.LocalizedText(102), c.title) << c.file;
        EXPECT_EQ(texts.LocalizedText(178), c.help) << c.file;
        EXPECT_EQ(texts.LocalizedText(117), c.groups) << c.file;
        EXPECT_EQ(texts.LocalizedText(116), u"Invalid file format!") << "ids without a key are always built in";
    }
}

TEST(Localization, TheExampleLanguageFileSetsEveryKey) {
    const std::u16string path = Utf8ToUtf16(std::string(EDITUSR_TEST_DATA) + "/../../examples/EditUsrLangLOC.xml");
    // LocalizedText would hide a missing key behind the built-in text, so the attributes are read
    // directly here.
    CXmlArchive archive(CXmlArchive::kReadFile);
    ASSERT_TRUE(archive.OpenArchive(path, false));
    ASSERT_TRUE(archive.FindElement(u"Strings"));
    for (const auto& key : CLocalization::Keys())
        EXPECT_FALSE(archive.GetAttribute(key.name).empty()) << Utf16ToUtf8(key.name);

    CLocalization texts;
    texts.LoadLanguageFile(path);
    EXPECT_EQ(texts.LocalizedText(102), u"Modifica utenti Varnolux");
    EXPECT_EQ(texts.LocalizedText(169),
              u"Descrizione già presente nel progetto Quellant\r\nQuellant potrebbe rifiutare l'utente");
}

}  // namespace
}  // namespace editusr
