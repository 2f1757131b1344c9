// The on-screen keypad driven by clicks on its keys: caps lock and the key classes, the keys of each
// layout, BackSpace and Delete wherever the caret stands, password mode, Enter, Cancel and a template that
// can't be loaded, the keypad font.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "gui/FixedScreenSystem.h"
#include "gui/QtText.h"
#include "input/AlphaKeypadDlg.h"
#include "platform/System.h"
#include "resources/ResourceIds.h"

namespace editusr {
namespace {

class AlphaKeypad : public testing::Test {
protected:
    void SetUp() override { CSystem::Install(&m_screen); }
    void TearDown() override { CSystem::Install(nullptr); }

    // A keypad shown without its modal loop, with a value.
    CAlphaKeypadDlg& Show(bool wide, std::u16string value = u"", bool password = false) {
        m_settings.m_wideKeypad = wide;
        m_keypad = std::make_unique<CAlphaKeypadDlg>(m_settings, nullptr);
        m_keypad->m_value = std::move(value);
        m_keypad->m_passwordMode = password;
        EXPECT_TRUE(m_keypad->Create());
        m_keypad->show();
        m_keypad->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_keypad.get()));
        return *m_keypad;
    }

    void Tap(int key) {
        QWidget* button = m_keypad->Control(key);
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QLineEdit* Value() const { return m_keypad->ControlAs<QLineEdit>(IDC_KEYPAD_VALUE); }
    std::u16string Text() const { return FromQString(Value()->text()); }

    CFixedScreenSystem m_screen{800, 600};
    CAppSettings m_settings;
    std::unique_ptr<CAlphaKeypadDlg> m_keypad;
};

TEST_F(AlphaKeypad, CapsLockChangesLettersOnly) {
    struct Case {
        bool wide;
        int key;
        const char16_t* capsOn;   // typed with caps lock on (as the keypad starts)
        const char16_t* capsOff;  // typed after Caps Lock
    };
    const Case cases[] = {
        {false, 'A', u"A", u"a"}, {false, 'Z', u"Z", u"z"}, {false, '1', u"1", u"1"}, {false, '@', u"@", u"@"},
        {false, ' ', u" ", u" "}, {false, '=', u"=", u"="}, {true, '#', u"#", u"#"},  {true, '&', u"&", u"&"},
        {true, 'Q', u"Q", u"q"},  {true, '0', u"0", u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        CAlphaKeypadDlg& keypad = Show(c.wide);
        EXPECT_TRUE(keypad.IsCapsLock());
        Tap(c.key);
        EXPECT_EQ(Text(), c.capsOn);
        Tap(IDC_KEYPAD_CAPS_LOCK);
        EXPECT_FALSE(keypad.IsCapsLock());
        Tap(c.key);
        EXPECT_EQ(Text(), std::u16string(c.capsOn) + c.capsOff);
    }
    // The letter keys show the case they type; the others keep their labels.
    CAlphaKeypadDlg& keypad = Show(true);
    Tap(IDC_KEYPAD_CAPS_LOCK);
    EXPECT_EQ(keypad.ControlText('A'), u"a");
    EXPECT_EQ(keypad.ControlText('M'), u"m");
    EXPECT_EQ(keypad.ControlText('7'), u"7");
    EXPECT_EQ(keypad.ControlText('&'), u"&&");
    Tap(IDC_KEYPAD_CAPS_LOCK);
    EXPECT_EQ(keypad.ControlText('A'), u"A");
}

TEST_F(AlphaKeypad, TheWideLayoutAloneHasTheSymbolRow) {
    for (char16_t key : std::u16string_view(u"!#$%^&()<>")) {
        SCOPED_TRACE(static_cast<int>(key));
        Show(false);
        EXPECT_EQ(m_keypad->Control(key), nullptr);
        Show(true);
        EXPECT_NE(m_keypad->Control(key), nullptr);
    }
    // Both have every letter and digit, space and the command keys.
    for (bool wide : {false, true}) {
        Show(wide);
        for (int key :
             std::initializer_list<int>{'A', 'Z', '0', '9', ' ', '@', '-', '.', IDOK, IDCANCEL, IDC_KEYPAD_CLEAR,
                                        IDC_KEYPAD_CAPS_LOCK, IDC_KEYPAD_BACKSPACE, IDC_KEYPAD_VALUE})
            EXPECT_NE(m_keypad->Control(key), nullptr) << wide << " " << key;
        EXPECT_EQ(m_keypad->TemplateId(), wide ? IDD_ALPHA_KEYPAD_WIDE : IDD_ALPHA_KEYPAD);
    }
}

TEST_F(AlphaKeypad, KeysTypeAtTheCaretBackSpaceDeletesTheLastCharacter) {
    Show(false, u"abcd");
    Value()->setCursorPosition(2);
    Tap('X');
    EXPECT_EQ(Text(), u"abXcd");
    EXPECT_EQ(Value()->cursorPosition(), 3);

    // A selection is replaced.
    Value()->setSelection(0, 2);
    Tap('Y');
    EXPECT_EQ(Text(), u"YXcd");

    Value()->setCursorPosition(1);
    Tap(IDC_KEYPAD_BACKSPACE);
    EXPECT_EQ(Text(), u"YXc");
    EXPECT_EQ(Value()->cursorPosition(), 3);
    EXPECT_TRUE(Value()->hasFocus());

    Tap(IDC_KEYPAD_CLEAR);
    EXPECT_EQ(Text(), u"");
    Tap(IDC_KEYPAD_BACKSPACE);  // nothing to delete
    EXPECT_EQ(Text(), u"");
    EXPECT_TRUE(Value()->hasFocus());
}

TEST_F(AlphaKeypad, PasswordModeHidesTheCharactersAndReturnsThemPlain) {
    CAlphaKeypadDlg& keypad = Show(false, u"ab", true);
    EXPECT_EQ(Value()->echoMode(), QLineEdit::Password);
    EXPECT_NE(Value()->displayText(), QStringLiteral("ab"));
    Value()->end(false);
    Tap('7');
    Tap(IDC_KEYPAD_CAPS_LOCK);
    Tap('X');
    EXPECT_EQ(Value()->displayText().size(), 4);
    EXPECT_EQ(Value()->displayText().count(QLatin1Char('7')), 0);
    Tap(IDOK);
    EXPECT_EQ(keypad.result(), IDOK);
    EXPECT_EQ(keypad.m_value, u"ab7x");
}

TEST_F(AlphaKeypad, EnterCancelAndAKeypadThatCannotBeShown) {
    // Enter: the text becomes the value. Cancel: the value stays.
    for (int button : {IDOK, IDCANCEL}) {
        CAlphaKeypadDlg& keypad = Show(false, u"old");
        Tap(IDC_KEYPAD_CLEAR);
        Tap('N');
        Tap(button);
        EXPECT_EQ(keypad.result(), button);
        EXPECT_EQ(keypad.m_value, button == IDOK ? u"N" : u"old");
    }

    // Through the modal loop, as the editor opens it: the value starts selected, so the first key replaces it.
    QTimer::singleShot(0, [] {
        auto* keypad = qobject_cast<CAlphaKeypadDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(keypad, nullptr);
        EXPECT_EQ(keypad->windowTitle(), QStringLiteral("Phone Number"));
        QTest::mouseClick(keypad->Control('5'), Qt::LeftButton);
        QTest::mouseClick(keypad->Control('1'), Qt::LeftButton);
        QTest::mouseClick(keypad->Control(IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(OpenKeypad(m_settings, nullptr, u"04", u"Phone Number", false), u"51");

    // No title: the template's caption stays.
    CAlphaKeypadDlg plain(m_settings, nullptr);
    ASSERT_TRUE(plain.Create());
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Alphanumeric Keypad Entry"));

    // A template that can't be loaded: -1, nothing shown, and the field keeps its text.
    CAlphaKeypadDlg missing(m_settings, 999, nullptr);
    missing.m_value = u"kept";
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(missing.m_value, u"kept");
    EXPECT_FALSE(missing.isVisible());
}

TEST_F(AlphaKeypad, TheKeysUseTheTerminalsKeypadFont) {
    m_settings.m_keypadFontName = u"DejaVu Sans Mono";
    m_settings.m_keypadFontSize = 11;
    CAlphaKeypadDlg& keypad = Show(false);
    EXPECT_EQ(QFontInfo(keypad.Control('A')->font()).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(keypad.font().pointSize(), 11);

    // A face the system does not know: the platform's sans-serif face, at the size asked for.
    m_settings.m_keypadFontName = u"No Such Face";
    CAlphaKeypadDlg& fallback = Show(false);
    EXPECT_FALSE(QFontInfo(fallback.font()).family().isEmpty());
    EXPECT_EQ(fallback.font().pointSize(), 11);
}

TEST_F(AlphaKeypad, TheNarrowKeypadFitsASmallScreen) {
    CFixedScreenSystem small(400, 240);
    CSystem::Install(&small);
    m_settings.m_keypadFontSize = kSmallScreenKeypadFontSize;
    CAlphaKeypadDlg& keypad = Show(false);
    EXPECT_LE(keypad.width(), 400);
    EXPECT_LE(keypad.height(), 240);
    // Every key shows its whole label.
    for (const ControlTemplate& control : keypad.Template()->controls) {
        auto* key = qobject_cast<QPushButton*>(keypad.Control(control.id));
        if (key == nullptr) continue;
        const int needed = key->fontMetrics().horizontalAdvance(key->text().remove(QLatin1Char('&')));
        EXPECT_LE(needed, key->width() - 4) << control.id;
    }
    CSystem::Install(&m_screen);
}

}  // namespace
}  // namespace editusr
