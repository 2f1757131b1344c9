// Input aids of terminals without a keyboard: the "..." button beside each field opens the on-screen
// keypad on the field's text, and the result goes back into the field, checked or committed as a typed
// change is; the system's soft input panel is shown while an edit has the focus.

#include "editor/EditUsrDlg.h"
#include "gui/SoftInputPanelService.h"
#include "input/AlphaKeypadDlg.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

enum class AfterKeypad { Commit, NameCheck, DescriptionCheck, PasswordCheck };

struct KeypadButton {
    int button;
    int field;
    // The keypad's title: the text of titleId, or for a row of the Messaging page the text of columnId,
    // a blank and the text of titleId.
    int titleId;
    int columnId;
    bool password;
    AfterKeypad after;
};

// Only the password opens the keypad in password mode; the numeric password is shown as its field shows it.
constexpr KeypadButton kKeypadButtons[] = {
    {IDC_KEYPAD_NAME, IDC_NAME, IDS_NAME, 0, false, AfterKeypad::NameCheck},
    {IDC_KEYPAD_DESCRIPTION, IDC_DESCRIPTION, IDS_DESCRIPTION, 0, false, AfterKeypad::DescriptionCheck},
    {IDC_KEYPAD_PASSWORD, IDC_PASSWORD, IDS_PASSWORD, 0, true, AfterKeypad::PasswordCheck},
    {IDC_KEYPAD_LEVEL, IDC_LEVEL, IDS_USER_LEVEL, 0, false, AfterKeypad::Commit},
    {IDC_KEYPAD_EXPIRY, IDC_EXPIRY, IDS_EXPIRING_PASSWORD, 0, false, AfterKeypad::Commit},
    {IDC_KEYPAD_AUTO_LOGOFF, IDC_AUTO_LOGOFF, IDS_AUTO_LOGOFF_TIMEOUT, 0, false, AfterKeypad::Commit},
    {IDC_KEYPAD_WEB_LOGOFF, IDC_WEB_LOGOFF, IDS_WEB_CLIENT_AUTO_LOGOFF, 0, false, AfterKeypad::Commit},
    {IDC_KEYPAD_NUMERIC_PASSWORD, IDC_NUMERIC_PASSWORD, IDS_NUMERIC_PASSWORD, 0, false, AfterKeypad::Commit},
    {IDC_KEYPAD_MOBILE_COUNTRY, IDC_MOBILE_COUNTRY, IDS_MOBILE, IDS_COUNTRY_CODE, false, AfterKeypad::Commit},
    {IDC_KEYPAD_MOBILE_AREA, IDC_MOBILE_AREA, IDS_MOBILE, IDS_AREA_CODE, false, AfterKeypad::Commit},
    {IDC_KEYPAD_MOBILE_NUMBER, IDC_MOBILE_NUMBER, IDS_MOBILE, IDS_PHONE_NUMBER, false, AfterKeypad::Commit},
    {IDC_KEYPAD_VOICE_COUNTRY, IDC_VOICE_COUNTRY, IDS_VOICE, IDS_COUNTRY_CODE, false, AfterKeypad::Commit},
    {IDC_KEYPAD_VOICE_AREA, IDC_VOICE_AREA, IDS_VOICE, IDS_AREA_CODE, false, AfterKeypad::Commit},
    {IDC_KEYPAD_VOICE_NUMBER, IDC_VOICE_NUMBER, IDS_VOICE, IDS_PHONE_NUMBER, false, AfterKeypad::Commit},
    {IDC_KEYPAD_FAX_COUNTRY, IDC_FAX_COUNTRY, IDS_FAX, IDS_COUNTRY_CODE, false, AfterKeypad::Commit},
    {IDC_KEYPAD_FAX_AREA, IDC_FAX_AREA, IDS_FAX, IDS_AREA_CODE, false, AfterKeypad::Commit},
    {IDC_KEYPAD_FAX_NUMBER, IDC_FAX_NUMBER, IDS_FAX, IDS_PHONE_NUMBER, false, AfterKeypad::Commit},
    {IDC_KEYPAD_EMAIL, IDC_EMAIL, IDS_EMAIL, 0, false, AfterKeypad::Commit},
    {IDC_KEYPAD_MESSENGER, IDC_MESSENGER, IDS_MESSENGER_RECIPIENT, 0, false, AfterKeypad::Commit},
};

// The edits that show the soft input panel while they have the focus.
constexpr int kPanelEdits[] = {
    IDC_NAME,         IDC_DESCRIPTION,    IDC_PASSWORD,    IDC_NUMERIC_PASSWORD, IDC_EXPIRY,        IDC_AUTO_LOGOFF,
    IDC_WEB_LOGOFF,   IDC_MOBILE_COUNTRY, IDC_MOBILE_AREA, IDC_MOBILE_NUMBER,    IDC_VOICE_COUNTRY, IDC_VOICE_AREA,
    IDC_VOICE_NUMBER, IDC_FAX_COUNTRY,    IDC_FAX_AREA,    IDC_FAX_NUMBER,       IDC_EMAIL,         IDC_MESSENGER};

}  // namespace

void CEditUsrDlg::WireKeypadHandlers() {
    for (const KeypadButton& button : kKeypadButtons) {
        On(button.button, ControlEvent::Clicked, [this, &button](const ControlEventArgs&) {
            std::u16string title = LocalizedText(button.titleId);
            if (button.columnId != 0) title = LocalizedText(button.columnId) + u" " + title;
            OnKeypadButton(button.field, title, button.password, static_cast<int>(button.after));
        });
    }
    for (int id : kPanelEdits) {
        On(id, ControlEvent::FocusGained, [this](const ControlEventArgs& args) {
            if (args.controlId == IDC_NAME) SelectAllText(IDC_NAME);
            if (m_app.m_showSoftInputPanel) CSoftInputPanelService::Current().Show(true);
        });
    }
}

void CEditUsrDlg::OnKeypadButton(int field, const std::u16string& title, bool password, int after) {
    // The field's text (of a combo box, its edit part) into the keypad, and back: the text entered, under
    // the field's input rule as if typed, or the text it had when the keypad was cancelled.
    EnterControlText(field, OpenKeypad(m_app, this, ControlText(field), title, password));
    if (field == IDC_LEVEL) m_levelText = ControlText(field);

    switch (static_cast<AfterKeypad>(after)) {
        case AfterKeypad::NameCheck:
            // As when the name loses the focus: nothing is checked on the way to Cancel.
            if (FocusedControl() != IDCANCEL) CheckNameField();
            break;
        case AfterKeypad::DescriptionCheck:
            CheckDescriptionField();
            break;
        case AfterKeypad::PasswordCheck:
            CheckPasswordField();
            break;
        case AfterKeypad::Commit:
            TakeValues();
            CommitRecord();
            SetModified(true);
            break;
    }
}

}  // namespace editusr
