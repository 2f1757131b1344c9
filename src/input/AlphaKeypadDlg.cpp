#include "input/AlphaKeypadDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "gui/QtText.h"
#include "gui/SoftInputPanelService.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

bool IsCommandKey(int id) {
    return id == IDOK || id == IDCANCEL || id == IDC_KEYPAD_CLEAR || id == IDC_KEYPAD_CAPS_LOCK ||
           id == IDC_KEYPAD_VALUE || id == IDC_KEYPAD_BACKSPACE;
}

}  // namespace

CAlphaKeypadDlg::CAlphaKeypadDlg(const CAppSettings& settings, QWidget* parent)
    : CAlphaKeypadDlg(settings, settings.m_wideKeypad ? IDD_ALPHA_KEYPAD_WIDE : IDD_ALPHA_KEYPAD, parent) {}

CAlphaKeypadDlg::CAlphaKeypadDlg(const CAppSettings& settings, int templateId, QWidget* parent)
    : CDialog(templateId, parent), m_settings(settings) {
    AddExchange(IDC_KEYPAD_VALUE, &m_value);
}

QFont CAlphaKeypadDlg::DialogFont() const {
    return MakeFont(m_settings.m_keypadFontName, m_settings.m_keypadFontSize);
}

bool CAlphaKeypadDlg::OnInitDialog() {
    // The value into its edit.
    CDialog::OnInitDialog();
    // Over the window that opened it.
    CenterWindow();
    // Placeholder characters in password mode; no length limit.
    if (auto* edit = ControlAs<QLineEdit>(IDC_KEYPAD_VALUE)) {
        if (m_passwordMode) edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(32767);  // the most a line edit holds
    }
    // The title.
    if (!m_title.empty()) setWindowTitle(ToQString(m_title));
    // The Generate key takes the right end of the value edit's row.
    auto* valueEdit = ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
    if (m_generator != nullptr && valueEdit != nullptr) {
        m_generateKey = new QPushButton(ToQString(m_generator->keyText), this);
        m_generateKey->setObjectName(QStringLiteral("generate"));
        m_generateKey->setFocusPolicy(Qt::NoFocus);
        const QRect edit = valueEdit->geometry();
        const int width = std::min(edit.width() / 3, m_generateKey->sizeHint().width() + edit.height() / 2);
        valueEdit->setGeometry(edit.adjusted(0, 0, -width - 2, 0));
        m_generateKey->setGeometry(edit.right() - width + 1, edit.top(), width, edit.height());
        m_generateKey->show();
        connect(m_generateKey.data(), &QPushButton::clicked, this, [this] { Generate(); });
    }
    // The keypad is the way to type here: the soft input panel, which a tap on the value would bring up,
    // is kept hidden.
    RefuseSoftInputPanel();

    // The keys type into the value edit and leave the focus, and the caret, where they are.
    for (const ControlTemplate& control : Template()->controls) {
        if (control.kind != ControlKind::Button) continue;
        if (control.id != IDOK && control.id != IDCANCEL) Control(control.id)->setFocusPolicy(Qt::NoFocus);
        if (!IsCommandKey(control.id))
            On(control.id, ControlEvent::Clicked, [this](const ControlEventArgs& args) { TypeKey(args.controlId); });
    }
    On(IDC_KEYPAD_BACKSPACE, ControlEvent::Clicked, [this](const ControlEventArgs&) { BackSpace(); });
    On(IDC_KEYPAD_CLEAR, ControlEvent::Clicked, [this](const ControlEventArgs&) { Clear(); });
    On(IDC_KEYPAD_CAPS_LOCK, ControlEvent::Clicked, [this](const ControlEventArgs&) { ToggleCapsLock(); });
    // The focus on the value edit with its whole text selected, as a dialog gives its first control: the
    // first key typed replaces the value, BackSpace still deletes its last character.
    FocusControl(IDC_KEYPAD_VALUE);
    SelectAllText(IDC_KEYPAD_VALUE);
    return true;
}

void CAlphaKeypadDlg::Generate() {
    auto* edit = ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
    if (edit == nullptr || m_generator == nullptr || !m_generator->generate) return;
    const std::u16string password = m_generator->generate();
    if (password.empty()) return;
    edit->setEchoMode(QLineEdit::Normal);
    edit->setText(ToQString(password));
    edit->end(false);
    setWindowTitle(ToQString(m_generator->shownTitle));
}

void CAlphaKeypadDlg::TypeKey(int key) {
    auto* edit = ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
    if (edit == nullptr) return;
    const QString character(QChar(static_cast<char16_t>(key)));
    edit->insert(m_capsLock ? character.toUpper() : character.toLower());
}

void CAlphaKeypadDlg::BackSpace() {
    auto* edit = ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
    if (edit == nullptr) return;
    QString text = edit->text();
    if (!text.isEmpty()) {
        // A surrogate pair is one character.
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() && text[text.size() - 2].isHighSurrogate() ? 2 : 1);
        edit->setText(text);
        edit->end(false);
    }
    edit->setFocus();
}

void CAlphaKeypadDlg::Clear() {
    auto* edit = ControlAs<QLineEdit>(IDC_KEYPAD_VALUE);
    if (edit == nullptr) return;
    edit->clear();
    edit->setCursorPosition(0);
    edit->setFocus();
}

void CAlphaKeypadDlg::ToggleCapsLock() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_capsLock = !m_capsLock;
    for (int id = 'A'; id <= 'Z'; ++id) {
        if (auto* key = ControlAs<QPushButton>(id)) {
            const QString letter(QChar(static_cast<char16_t>(id)));
            key->setText(m_capsLock ? letter : letter.toLower());
        }
    }
    QApplication::restoreOverrideCursor();
}

std::u16string OpenKeypad(const CAppSettings& settings, QWidget* parent, const std::u16string& value,
                          const std::u16string& title, bool passwordMode, const KeypadGenerator* generator) {
    CAlphaKeypadDlg keypad(settings, parent);
    keypad.m_value = value;
    keypad.m_title = title;
    keypad.m_passwordMode = passwordMode;
    keypad.m_generator = generator;
    // The keypad and the soft input panel are never shown at once.
    CSoftInputPanelService::Current().Show(false);
    // Cancel, and a keypad that can't be shown (-1), leave the value as it was.
    return keypad.DoModal() == IDOK ? keypad.m_value : value;
}

}  // namespace editusr
