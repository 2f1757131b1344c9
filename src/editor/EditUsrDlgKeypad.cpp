// Input aids of terminals without a keyboard: the "..." button beside each field opens the on-screen
// keypad on the field's text, and the result goes back into the field, checked or committed as a typed
// change is; the system's soft input panel is shown while an edit has the focus.

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "gui/SoftInputPanelService.h"
#include "input/AlphaKeypadDlg.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace editusr {

void CEditUsrDlg::WireKeypadHandlers() {
    for (const FieldControl& control : FieldControls()) {
        if (control.keypadButton != 0)
            On(control.keypadButton, ControlEvent::Clicked,
               [this, &control](const ControlEventArgs&) { OnKeypadButton(control); });
        // The soft input panel is shown while an edit has the focus.
        if (control.input == FieldInput::Edit)
            On(control.id, ControlEvent::FocusGained, [this](const ControlEventArgs& args) {
                if (args.controlId == IDC_NAME) SelectAllText(IDC_NAME);
                if (m_app.m_showSoftInputPanel) CSoftInputPanelService::Current().Show(true);
            });
    }
}

void CEditUsrDlg::OnKeypadButton(const FieldControl& control) {
    std::u16string title = LocalizedText(control.titleId);
    if (control.columnId != 0) title = LocalizedText(control.columnId) + u" " + title;
    // The field's text (of a combo box, its edit part) into the keypad, and back: the text entered, under
    // the field's input rule as if typed, or the text it had when the keypad was cancelled. Then the field's
    // check or commit, as when it loses the focus; the name checks nothing on the way to Cancel.
    // The password's keypad has a Generate key: a password that meets the policy, shown once, readable.
    KeypadGenerator generator;
    if (control.password && m_shown == Shown::User) {
        generator.generate = [this] {
            std::string error;
            std::u16string password = m_app.m_passwordPolicy.Generate(ShownName(), 0, error);
            if (password.empty()) AfxMessageBox(Utf8ToUtf16(error), MessageIcon::Error);
            return password;
        };
        generator.keyText = LocalizedText(IDS_GENERATE);
        generator.shownTitle = LocalizedText(IDS_GENERATED_PASSWORD);
    }
    EnterControlText(control.id, OpenKeypad(m_app, this, ControlText(control.id), title, control.password,
                                            generator.generate ? &generator : nullptr));
    if (control.check != FieldCheck::Name || FocusedControl() != IDCANCEL) CheckField(control.check);
}

}  // namespace editusr
