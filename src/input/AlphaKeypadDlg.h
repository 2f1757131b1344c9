#pragma once
// The on-screen keypad of terminals without a keyboard: one text value in an edit under rows of keys,
// built by tapping keys and returned with Enter. The wide layout (template 1000, with a numeric block and
// more symbols) is used when the terminal setting Wide is on, else the narrow one (template 1001); the
// keys are drawn in the terminal's keypad font at the application's keypad font size.

#include <QPointer>
#include <QPushButton>
#include <functional>
#include <string>

#include "app/AppSettings.h"
#include "gui/Dialog.h"

namespace editusr {

// The Generate key of the password's keypad: a new password (empty when none could be made, said by the
// caller), the key's text and the title the keypad shows while the generated password is readable.
struct KeypadGenerator {
    std::function<std::u16string()> generate;
    std::u16string keyText;
    std::u16string shownTitle;
};

class CAlphaKeypadDlg : public CDialog {
    Q_OBJECT
public:
    explicit CAlphaKeypadDlg(const CAppSettings& settings, QWidget* parent = nullptr);
    // A keypad of a given template, for tests: an id that is no keypad template can't be shown.
    CAlphaKeypadDlg(const CAppSettings& settings, int templateId, QWidget* parent);

    // The value edited; after DoModal returned IDOK, the text entered.
    std::u16string m_value;
    // The window title; empty keeps the template's "Alphanumeric Keypad Entry".
    std::u16string m_title;
    // The value edit shows placeholder characters; the value stays plain text.
    bool m_passwordMode = false;
    // Given: a Generate key beside the value, which puts a new password into it, readable.
    const KeypadGenerator* m_generator = nullptr;

    // The Generate key; null without a generator.
    QPushButton* GenerateKey() const { return m_generateKey.data(); }

    bool IsCapsLock() const { return m_capsLock; }

protected:
    bool OnInitDialog() override;
    QFont DialogFont() const override;

private:
    // A character key: its character, in the case caps lock gives it, inserted at the value edit's caret.
    void TypeKey(int key);
    // The last character deleted, wherever the caret stands.
    void BackSpace();
    void Clear();
    // Caps lock toggled; the letter keys show their letter in the new case.
    void ToggleCapsLock();

    // A new password into the value, shown in clear: the maintainer reads it off to pass it on. It is shown
    // only here; the field it goes into hides it.
    void Generate();

    const CAppSettings& m_settings;
    bool m_capsLock = true;
    QPointer<QPushButton> m_generateKey;
};

// The keypad over a field: opens it with the value, title and password mode, and returns the value
// entered with Enter, otherwise (Cancel, or a keypad that cannot be shown) the value given.
std::u16string OpenKeypad(const CAppSettings& settings, QWidget* parent, const std::u16string& value,
                          const std::u16string& title, bool passwordMode, const KeypadGenerator* generator = nullptr);

}  // namespace editusr
