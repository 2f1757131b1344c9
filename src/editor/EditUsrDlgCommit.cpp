// Field commits and checks: every change of a field is checked where a rule applies (name, description,
// password) and committed at once, by rebuilding the shown record from the field values and replacing the
// stored one. Edits commit when they lose the focus, check boxes when they are clicked.

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "gui/QtText.h"
#include "gui/SoftInputPanelService.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "usersfile/UserRules.h"

namespace editusr {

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
    if (m_shown == Shown::User) {
        CommitUser();
    } else if (m_shown == Shown::Group) {
        CommitGroup();
    }
}

void CEditUsrDlg::CommitUser() {
    TakeCheckBoxes();
    const CRecordEditor::UserCommit commit = m_userForm.Commit(m_editor, CSystem::Current().GetLocalTime());
    SyncUser(commit.oldName);
    SyncUser(commit.newName);

    // The rows follow a new name; any other change leaves them as they are.
    if (commit.existed && commit.oldName == commit.newName && !commit.overwroteOther) return;
    if (commit.existed) ApplyRowEdits(m_itemList.UserRemoved(commit.oldName, commit.group));
    if (commit.overwroteOther) ApplyRowEdits(m_itemList.UserRemoved(commit.newName, commit.overwrittenGroup));
    m_itemList.KeepListed(commit.newName);  // the shown user keeps its row under a search
    ApplyRowEdits(m_itemList.UserAdded(commit.newName, commit.group));
}

void CEditUsrDlg::CommitGroup() {
    TakeCheckBoxes();
    const std::u16string oldName = m_groupForm.StoredName();
    const std::vector<std::u16string> moved = m_groupForm.Commit(m_editor);
    const std::u16string& newName = m_groupForm.StoredName();
    for (const std::u16string& user : moved) SyncUser(user);
    SyncGroup(oldName);
    SyncGroup(newName);

    if (oldName == newName) return;
    // The users leave the rows of the old name and join those of the new one; the group's row moves.
    for (const std::u16string& user : moved) ApplyRowEdits(m_itemList.UserRemoved(user, oldName));
    ApplyRowEdits(m_itemList.GroupRemoved(oldName));
    for (const std::u16string& user : moved) ApplyRowEdits(m_itemList.UserAdded(user, newName));
    ApplyRowEdits(m_itemList.GroupAdded(newName));
}

// ----- Checks.

bool CEditUsrDlg::IsNameOfAnother(std::u16string_view name) const {
    // Users join their group by its name in any letter case, so a name equal ignoring case to another
    // record's would make the two one. The shown record's own name in other letters is a rename.
    return m_shown == Shown::User ? m_editor.IsUserNameTaken(name, StoredName())
                                  : m_editor.IsGroupNameTaken(name, StoredName());
}

void CEditUsrDlg::CheckNameField() {
    const std::u16string text = ControlText(IDC_NAME);
    if (text == StoredName()) return;
    const bool user = m_shown == Shown::User;
    auto refuse = [this](int message, MessageIcon icon, std::u16string_view more) {
        AfxMessageBox(LocalizedText(message) + std::u16string(more), icon);
        ShownValue(IDC_NAME) = StoredName();  // the old name goes back into the field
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
    std::u16string& description = ShownValue(IDC_DESCRIPTION);
    if (EqualsNoCase(text, description)) return;

    if (!m_app.m_project.m_checkDescriptions) {
        description = text;
        CommitRecord();
        SetModified(true);
        return;
    }

    const int32_t minimum = m_app.m_project.m_minNameLength;
    if (m_shown == Shown::User && IsDescriptionTooShort(text, minimum)) {
        // Too short is said, and stored all the same.
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_LENGTH) + DecimalText(minimum), MessageIcon::Error);
        TakeValues();
        description = text;
        CommitRecord();
        SetModified(true);
        return;
    }

    // Used in the HMI project already: a warning for each time it is listed, and stored.
    for (size_t listed = m_app.m_project.m_descriptions.CountNoCase(text); listed > 0; --listed) {
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_IN_PROJECT), MessageIcon::Warning);
        description = text;
        CommitRecord();
        SetModified(true);
        FocusControl(IDC_ENABLE_AUTO_LOGOFF);
    }

    // Used by another user: refused, the description value goes back into the field.
    if (IsDescriptionUsedByOther(m_users, text, ShownName())) {
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_IN_RUNTIME), MessageIcon::Error);
        ShowValues();
        CommitRecord();
        SetModified(true);
        FocusControl(IDC_DESCRIPTION);
        SelectAllText(IDC_DESCRIPTION);
        return;
    }

    description = text;
    CommitRecord();
    SetModified(true);
}

void CEditUsrDlg::CheckPasswordField() {
    const std::u16string text = ControlText(IDC_PASSWORD);
    const int32_t minimum = m_app.m_project.m_minPasswordLength;
    if (m_shown == Shown::User && IsPasswordTooShort(text, minimum)) {
        // The typed text stays in the field, uncommitted.
        AfxMessageBox(LocalizedText(IDS_PASSWORD_LENGTH) + DecimalText(minimum), MessageIcon::Error);
        return;
    }
    // A new password against the policy: refused as a short one is, or taken with the reason shown under
    // the field. The password the record has is no new one.
    if (m_shown == Shown::User && text != ShownValue(IDC_PASSWORD)) {
        const CPasswordVerdict verdict = m_app.m_passwordPolicy.Check(text, ShownName());
        if (verdict.Refused()) {
            AfxMessageBox(PasswordReason(verdict), MessageIcon::Error);
            return;
        }
        ShowPasswordWarning(verdict.Passed() ? std::u16string() : PasswordReason(verdict));
    }
    ShownValue(IDC_PASSWORD) = text;
    CommitRecord();
    SetModified(true);
}

// ----- The password policy.

std::u16string CEditUsrDlg::PasswordReason(const CPasswordVerdict& verdict) const {
    return PasswordVerdictText(verdict, [this](int id) { return LocalizedText(id); });
}

std::u16string CEditUsrDlg::PasswordWarning() const {
    return m_passwordWarning && m_passwordWarning->isVisibleTo(this) ? FromQString(m_passwordWarning->text())
                                                                     : std::u16string();
}

void CEditUsrDlg::ShowPasswordWarning(const std::u16string& text) {
    if (text.empty() && !m_passwordWarning) return;
    if (!m_passwordWarning) {
        m_passwordWarning = new QLabel(this);
        m_passwordWarning->setObjectName(QStringLiteral("passwordWarning"));
        m_passwordWarning->setWordWrap(true);
        m_passwordWarning->setStyleSheet(QStringLiteral("color: #a05a00;"));
    }
    m_passwordWarning->setText(ToQString(text));
    PlacePasswordWarning();
}

void CEditUsrDlg::PlacePasswordWarning() {
    if (!m_passwordWarning) return;
    QWidget* field = Control(IDC_PASSWORD);
    const bool show =
        field != nullptr && m_shown == Shown::User && field->isVisibleTo(this) && !m_passwordWarning->text().isEmpty();
    if (show) {
        // Under the field, as wide as it, in a smaller font.
        QFont font = field->font();
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.85);
        m_passwordWarning->setFont(font);
        const QRect under = field->geometry();
        m_passwordWarning->setGeometry(under.left(), under.bottom() + 1, under.width(),
                                       m_passwordWarning->heightForWidth(under.width()));
        m_passwordWarning->raise();
    }
    m_passwordWarning->setVisible(show);
}

std::optional<std::u16string> CEditUsrDlg::PasswordPolicyViolation() const {
    const CPasswordPolicy& policy = m_app.m_passwordPolicy;
    if (!policy.IsConfigured() || policy.Warns()) return std::nullopt;
    std::optional<std::u16string> message;
    m_users.ForEach([&](std::u16string_view name, const CUser& user) {
        if (message) return;
        std::optional<CUser> saved;
        if (m_savedUsers.Exists(name)) saved = m_savedUsers.GetUser(name);
        auto changed = [&](CUser::Field field) { return !saved || saved->Get(field) != user.Get(field); };
        CPasswordVerdict verdict;
        if (changed(CUser::Password)) verdict = policy.Check(user.Get(CUser::Password), name);
        if (verdict.Passed() && changed(CUser::NumericPassword))
            verdict = policy.CheckNumeric(user.Get(CUser::NumericPassword));
        if (verdict.Refused())
            message = PasswordReason(verdict) + u"\n" + LocalizedText(IDS_ERROR_FOR_USER) + u"\n" +
                      std::u16string(user.Get(CUser::GroupName)) + u"\\" + std::u16string(name);
    });
    return message;
}

}  // namespace editusr
