// Field commits and checks: every change of a field is checked where a rule applies (name, description,
// password) and committed at once, by rebuilding the shown record from the field values and replacing the
// stored one. Edits commit when they lose the focus, check boxes when they are clicked.

#include <algorithm>

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "gui/SoftInputPanelService.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "usersfile/UserRules.h"

namespace editusr {

namespace {

std::u16string_view Flag(bool checked) {
    return checked ? u"true" : u"false";
}

}  // namespace

void CEditUsrDlg::WireFieldHandlers() {
    for (const FieldControl& control : FieldControls()) {
        switch (control.input) {
            case FieldInput::Edit:
                On(control.id, ControlEvent::FocusLost, [this, &control](const ControlEventArgs& args) {
                    HideSoftInputPanel();
                    // Leaving a checked field for Cancel checks nothing: closing is always possible without a
                    // message.
                    if (control.check == FieldCheck::None)
                        OnFieldFocusLost();
                    else if (args.otherId != IDCANCEL)
                        CheckField(control.check);
                });
                break;
            case FieldInput::Combo:
                On(control.id, ControlEvent::FocusLost, [this](const ControlEventArgs&) { OnFieldFocusLost(); });
                break;
            case FieldInput::CheckBox:
                On(control.id, ControlEvent::Clicked, [this](const ControlEventArgs&) { OnCheckBoxClicked(); });
                break;
            case FieldInput::LevelBoxes:
                for (int id = IDC_LEVEL_BOX_FIRST; id <= IDC_LEVEL_BOX_LAST; ++id)
                    On(id, ControlEvent::Clicked, [this](const ControlEventArgs&) { OnCheckBoxClicked(); });
                break;
        }
    }
}

void CEditUsrDlg::HideSoftInputPanel() {
    if (m_app.m_showSoftInputPanel) CSoftInputPanelService::Current().Show(false);
}

void CEditUsrDlg::CheckField(FieldCheck check) {
    switch (check) {
        case FieldCheck::Name:
            CheckNameField();
            break;
        case FieldCheck::Description:
            CheckDescriptionField();
            break;
        case FieldCheck::Password:
            CheckPasswordField();
            break;
        case FieldCheck::None:
            TakeValues();
            CommitRecord();
            SetModified(true);
            break;
    }
}

void CEditUsrDlg::OnFieldFocusLost() {
    TakeValues();
    CommitRecord();
    SetModified(true);
}

void CEditUsrDlg::OnCheckBoxClicked() {
    TakeValues();
    CommitRecord();
    SetModified(true);
}

// ----- Commit.

void CEditUsrDlg::CommitRecord() {
    if (!IsRecordShown()) return;
    // A name that passed no check (left for Cancel) never takes another record's place: the record keeps
    // the name it is stored under.
    if (m_name != m_nameAtSelection && IsNameOfAnother(m_name)) m_name = m_nameAtSelection;
    if (m_shown == Shown::User) {
        CommitUser();
    } else if (m_shown == Shown::Group) {
        CommitGroup();
    }
}

void CEditUsrDlg::CommitUser() {
    LevelBoxesToMask();
    CUser values;
    values.Set(CUser::Name, m_name);
    values.Set(CUser::Password, m_password);
    values.Set(CUser::NumericPassword, m_numericPassword);
    values.Set(CUser::Description, m_description);
    values.Set(CUser::ExpDaysPassw, m_expiry);
    values.Set(CUser::Level, LevelTextToValue(m_levelText, [this](int id) { return LocalizedText(id); }));
    values.Set(CUser::AccessLevel, m_accessMask);
    values.Set(CUser::MobileCountryCode, m_mobileCountry);
    values.Set(CUser::MobileAreaCode, m_mobileArea);
    values.Set(CUser::MobilePhoneNumber, m_mobileNumber);
    values.Set(CUser::VoiceCountryCode, m_voiceCountry);
    values.Set(CUser::VoiceAreaCode, m_voiceArea);
    values.Set(CUser::VoicePhoneNumber, m_voiceNumber);
    values.Set(CUser::FaxCountryCode, m_faxCountry);
    values.Set(CUser::FaxAreaCode, m_faxArea);
    values.Set(CUser::FaxPhoneNumber, m_faxNumber);
    values.Set(CUser::MessengerRecipient, m_messenger);
    values.Set(CUser::Email, m_email);
    values.Set(CUser::AccDisabled, Flag(IsControlChecked(IDC_DISABLED)));
    values.Set(CUser::CannotBeChanged, Flag(IsControlChecked(IDC_LOCKED)));
    values.Set(CUser::EnableAutoLogoff, Flag(IsControlChecked(IDC_ENABLE_AUTO_LOGOFF)));
    values.Set(CUser::CannotChangePassword, Flag(IsControlChecked(IDC_CANNOT_CHANGE_PASSWORD)));
    values.Set(CUser::AutoLogoffSecsTimeout, m_autoLogoff);
    values.Set(CUser::WebClientAutoLoggoff, m_webLogoff);
    values.Set(CUser::MustChangePassword, Flag(IsControlChecked(IDC_MUST_CHANGE_PASSWORD)));
    values.Set(CUser::Language, m_language);
    values.Set(CUser::TimePassword, m_timePassword);

    const CRecordEditor::UserCommit commit =
        m_editor.CommitUser(m_nameAtSelection, m_passwordAtSelection, values, CSystem::Current().GetLocalTime());
    SyncUser(commit.oldName);
    SyncUser(commit.newName);
    // The record is stored under its new name now: the next commit replaces it there.
    m_nameAtSelection = commit.newName;

    // The rows follow a new name; any other change leaves them as they are.
    if (commit.existed && commit.oldName == commit.newName && !commit.overwroteOther) return;
    if (commit.existed) ApplyRowEdits(m_itemList.UserRemoved(commit.oldName, commit.group));
    if (commit.overwroteOther) ApplyRowEdits(m_itemList.UserRemoved(commit.newName, commit.overwrittenGroup));
    ApplyRowEdits(m_itemList.UserAdded(commit.newName, commit.group));
}

void CEditUsrDlg::CommitGroup() {
    LevelBoxesToMask();
    CUserGroup values;
    values.Set(CUserGroup::Name, m_name);
    values.Set(CUserGroup::Description, m_description);
    values.Set(CUserGroup::ExpiringDaysPassword, m_expiry);
    values.Set(CUserGroup::DefLevel, LevelTextToValue(m_levelText, [this](int id) { return LocalizedText(id); }));
    values.Set(CUserGroup::DefAccLevel, m_accessMask);
    values.Set(CUserGroup::EnableAutoLogoff, Flag(IsControlChecked(IDC_ENABLE_AUTO_LOGOFF)));
    values.Set(CUserGroup::AutoLogoffSecsTimeout, m_autoLogoff);
    values.Set(CUserGroup::WebClientAutoLoggoff, m_webLogoff);
    values.Set(CUserGroup::Language, m_language);

    const std::u16string oldName = m_nameAtSelection;
    const std::vector<std::u16string> moved = m_editor.CommitGroup(oldName, values);
    for (const std::u16string& user : moved) SyncUser(user);
    SyncGroup(oldName);
    SyncGroup(m_name);
    m_nameAtSelection = m_name;

    if (oldName == m_name) return;
    // The users leave the rows of the old name and join those of the new one; the group's row moves.
    for (const std::u16string& user : moved) ApplyRowEdits(m_itemList.UserRemoved(user, oldName));
    ApplyRowEdits(m_itemList.GroupRemoved(oldName));
    for (const std::u16string& user : moved) ApplyRowEdits(m_itemList.UserAdded(user, m_name));
    ApplyRowEdits(m_itemList.GroupAdded(m_name));
}

// ----- Checks.

bool CEditUsrDlg::IsNameOfAnother(std::u16string_view name) const {
    // Users join their group by its name in any letter case, so a name equal ignoring case to another
    // record's would make the two one. The shown record's own name in other letters is a rename.
    const std::vector<std::u16string> holders = m_shown == Shown::User
                                                    ? m_app.m_project.m_users.KeysIgnoringCase(name)
                                                    : m_app.m_project.m_groups.KeysIgnoringCase(name);
    return std::any_of(holders.begin(), holders.end(),
                       [this](const std::u16string& holder) { return holder != m_nameAtSelection; });
}

void CEditUsrDlg::CheckNameField() {
    const std::u16string text = ControlText(IDC_NAME);
    if (text == m_nameAtSelection) return;
    const bool user = m_shown == Shown::User;
    auto refuse = [this](int message, MessageIcon icon, std::u16string_view more) {
        AfxMessageBox(LocalizedText(message) + std::u16string(more), icon);
        m_name = m_nameAtSelection;  // the old name goes back into the field
        ShowValues();
    };

    const int32_t minimum = m_app.m_project.m_minNameLength;
    if (IsNameTooShort(text, user, minimum)) {
        refuse(IDS_NAME_LENGTH, MessageIcon::Error, DecimalText(NamedMinimum(minimum)));
        return;
    }
    if (!user && m_shown != Shown::Group) return;

    if (IsNameOfAnother(text)) {
        if (user) {
            refuse(IDS_USER_ALREADY_PRESENT, MessageIcon::Error, u"");
        } else {
            refuse(IDS_GROUP_ALREADY_PRESENT, MessageIcon::None, u"");
        }
        return;
    }
    // A new name, also one that differs in letter case only: the record is stored under it at once.
    TakeValues();
    CommitRecord();
    ListSelectRow(IDC_ITEM_LIST, -1);  // a renamed user's row is not selected; a group's is, under its new name
    SetModified(true);
    if (!user) SelectGroupRow();
}

void CEditUsrDlg::CheckDescriptionField() {
    const std::u16string text = ControlText(IDC_DESCRIPTION);
    if (EqualsNoCase(text, m_description)) return;

    if (!m_app.m_project.m_checkDescriptions) {
        m_description = text;
        CommitRecord();
        SetModified(true);
        return;
    }

    const int32_t minimum = m_app.m_project.m_minNameLength;
    if (m_shown == Shown::User && IsDescriptionTooShort(text, minimum)) {
        // Too short is said, and stored all the same.
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_LENGTH) + DecimalText(minimum), MessageIcon::Error);
        TakeValues();
        m_description = text;
        CommitRecord();
        SetModified(true);
        return;
    }

    // Used in the HMI project already: a warning for each time it is listed, and stored.
    for (size_t listed = m_app.m_project.m_descriptions.CountNoCase(text); listed > 0; --listed) {
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_IN_PROJECT), MessageIcon::Warning);
        m_description = text;
        CommitRecord();
        SetModified(true);
        FocusControl(IDC_ENABLE_AUTO_LOGOFF);
    }

    // Used by another user: refused, the description value goes back into the field.
    if (IsDescriptionUsedByOther(m_users, text, m_name)) {
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_IN_RUNTIME), MessageIcon::Error);
        ShowValues();
        CommitRecord();
        SetModified(true);
        FocusControl(IDC_DESCRIPTION);
        SelectAllText(IDC_DESCRIPTION);
        return;
    }

    m_description = text;
    CommitRecord();
    SetModified(true);
}

void CEditUsrDlg::CheckPasswordField() {
    const std::u16string text = ControlText(IDC_PASSWORD);
    const int32_t minimum = m_app.m_project.m_minPasswordLength;
    if (m_shown != Shown::User || !IsPasswordTooShort(text, minimum)) {
        m_password = text;
        CommitRecord();
        SetModified(true);
        return;
    }
    // The typed text stays in the field, uncommitted.
    AfxMessageBox(LocalizedText(IDS_PASSWORD_LENGTH) + DecimalText(minimum), MessageIcon::Error);
}

}  // namespace editusr
