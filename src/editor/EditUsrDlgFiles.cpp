// File commands: save, save as, open another file, save and close, close without saving, and the checks
// every save runs first. There is no automatic saving. Opening another file with unsaved changes asks
// whether to save them; OK and that save show the changes first (EditUsrDlgReview.cpp).

#include <optional>

#include "editor/EditUsrDlg.h"
#include "gui/FileDialogService.h"
#include "gui/MessageBoxService.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "usersfile/AuditedSave.h"
#include "usersfile/UserRules.h"
#include "xml/XmlArchive.h"

namespace editusr {

namespace {

FileDialogRequest UsersFileRequest(bool open) {
    FileDialogRequest request;
    request.open = open;
    request.filter = u"Runtime Users (*.rtusers)|*.rtusers";
    request.initialName = u"*.rtusers";
    if (open) {
        request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    } else {
        request.defaultExtension = u"rtusers";
        request.flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    }
    return request;
}

// A dialog counts as answered with a non-empty path only.
std::optional<std::u16string> AskForUsersFile(bool open) {
    std::optional<std::u16string> path = CFileDialogService::Current().Run(UsersFileRequest(open));
    if (path && path->empty()) return std::nullopt;
    return path;
}

}  // namespace

std::u16string CEditUsrDlg::ViolationMessage(const CRuleViolation& violation) const {
    // The rule (a length rule with its minimum), then the user it stops.
    std::u16string rule;
    switch (violation.m_rule) {
        case UserRule::DescriptionLength:
            rule = LocalizedText(IDS_DESCRIPTION_LENGTH) + DecimalText(violation.m_minimum);
            break;
        case UserRule::NameLength:
            rule = LocalizedText(IDS_NAME_LENGTH) + DecimalText(violation.m_minimum);
            break;
        case UserRule::PasswordLength:
            rule = LocalizedText(IDS_PASSWORD_LENGTH) + DecimalText(violation.m_minimum);
            break;
        default:
            rule = LocalizedText(IDS_DESCRIPTION_IN_RUNTIME);
            break;
    }
    return rule + u"\n" + LocalizedText(IDS_ERROR_FOR_USER) + u"\n" + violation.m_groupName + u"\\" +
           violation.m_userName;
}

void CEditUsrDlg::WireFileHandlers() {
    On(IDC_SAVE, ControlEvent::Clicked, [this](const ControlEventArgs&) { SaveFile(); });
    On(IDC_SAVE_AS, ControlEvent::Clicked, [this](const ControlEventArgs&) { SaveFileAs(); });
    On(IDC_LOAD_FILE, ControlEvent::Clicked, [this](const ControlEventArgs&) { OpenFile(); });
    On(IDC_SAVE_AND_CLOSE, ControlEvent::Clicked, [this](const ControlEventArgs&) { SaveAndClose(); });
    On(IDCANCEL, ControlEvent::Clicked, [this](const ControlEventArgs&) { Leave(); });
}

bool CEditUsrDlg::ValidateAndWrite() {
    return ValidateAndWriteTo(m_app.m_project.m_users.GetFileName());
}

CEditUsrDlg::ChangedFileAnswer CEditUsrDlg::AskAboutChangedFile(const std::u16string& path) {
    const int answer = AfxMessageBox(LocalizedText(IDS_FILE_CHANGED_ON_DISK) + path, MessageIcon::Warning,
                                     MessageButtons::YesNoCancel);
    if (answer == IDYES) return ChangedFileAnswer::SaveOverIt;
    // Opening it again throws away every change made here: asked once more.
    if (answer == IDNO &&
        AfxMessageBox(LocalizedText(IDS_RELOAD_LOSES_CHANGES), MessageIcon::Warning, MessageButtons::YesNo) == IDYES)
        return ChangedFileAnswer::OpenAgain;
    return ChangedFileAnswer::Back;
}

bool CEditUsrDlg::ValidateAndWriteTo(const std::u16string& path) {
    const CRuntimeUsersProject& project = m_app.m_project;
    const CUserRules rules{project.m_checkDescriptions, project.m_minNameLength, project.m_minPasswordLength};

    // A description met before stops the save; the first such user is named.
    const std::vector<CRuleViolation> duplicates = FindDuplicateDescriptions(m_users, rules);
    if (!duplicates.empty()) {
        AfxMessageBox(LocalizedText(IDS_DESCRIPTION_IN_RUNTIME) + u". " + LocalizedText(IDS_ERROR_FOR_USER) + u" " +
                          duplicates.front().m_userName,
                      MessageIcon::Error);
        return false;
    }

    // One message for each user who breaks a length rule, naming the last rule broken (the rules of a
    // user come in the order description, name, password). Nothing is written after any of them.
    const std::vector<CRuleViolation> violations = FindLengthViolations(m_users, rules);
    for (size_t i = 0; i < violations.size(); ++i) {
        const CRuleViolation& violation = violations[i];
        if (i + 1 < violations.size() && violations[i + 1].m_userName == violation.m_userName) continue;
        AfxMessageBox(ViolationMessage(violation), MessageIcon::Error);
    }
    if (!violations.empty()) return false;

    // A new password that breaks the password policy (a policy that warns only said so at its commit).
    if (const std::optional<std::u16string> broken = PasswordPolicyViolation()) {
        AfxMessageBox(*broken, MessageIcon::Error);
        return false;
    }

    // The file read here must not have changed since (the HMI runtime writes it when an operator changes
    // a password); the maintainer decides what happens when it has. The check is made again just before
    // the file is replaced.
    CRuntimeUsersProject& bound = m_app.m_project;
    CReplaceGuard guard;
    guard.recordIdentity = true;
    const bool sameFile = bound.GetFileIdentity() && bound.IsUsersFile(path);
    if (sameFile) {
        if (!bound.UsersFileChangedOnDisk()) {
            guard.expected = bound.GetFileIdentity();
        } else {
            switch (AskAboutChangedFile(path)) {
                case ChangedFileAnswer::SaveOverIt:
                    break;
                case ChangedFileAnswer::OpenAgain:
                    OpenUsersFile(bound.GetUsersFilePath());
                    return false;
                case ChangedFileAnswer::Back:
                    return false;
            }
        }
    }

    // The save's entry in the file's audit journal (when it keeps one), written just before the replace.
    CAuditSettings audit = m_app.m_audit;
    audit.reason = Utf16ToUtf8(m_auditReason);
    AddAuditEntry(guard, NativePath(path), audit, [this] { return PendingChanges(); });

    // The whole file from the working copies; the archive shows why it could not be written.
    std::optional<CFileIdentity> written;
    if (!CRuntimeUsersProject::WriteUsersFile(path, m_groups, m_users, m_saveEncrypted != 0, guard, &written))
        return false;
    m_written = written;
    m_auditReason.clear();
    if (sameFile) bound.NoteSaved(written);
    return true;
}

void CEditUsrDlg::ReplaceCollections() {
    m_users.CopyTo(m_app.m_project.m_users);
    m_groups.CopyTo(m_app.m_project.m_groups);
}

void CEditUsrDlg::UseUsersFile(const std::u16string& path) {
    m_app.m_project.m_users.SetFileName(path);
    m_app.m_project.SetUsersFile(path);
}

bool CEditUsrDlg::SaveBoundFile() {
    ReplaceCollections();
    if (!ValidateAndWrite()) return false;
    NoteSaved();
    return true;
}

bool CEditUsrDlg::SaveUnderChosenName() {
    const std::optional<std::u16string> path = AskForUsersFile(/*open=*/false);
    if (!path) return false;
    ReplaceCollections();
    // The editor moves to the new file only once it is written: a save that fails leaves the title and the
    // target of the next save on the file the editor had.
    if (!ValidateAndWriteTo(*path)) return false;
    UseUsersFile(*path);
    m_app.m_project.NoteSaved(m_written);
    NoteSaved();
    m_app.m_project.m_fileBound = true;
    SetTitle();
    return true;
}

void CEditUsrDlg::SaveFile() {
    if (m_app.m_project.m_fileBound) {
        SaveBoundFile();
    } else {
        SaveUnderChosenName();
    }
}

void CEditUsrDlg::SaveFileAs() {
    SaveUnderChosenName();
}

void CEditUsrDlg::SaveAndClose() {
    if (!ReviewBeforeSave()) return;
    // Written even when nothing changed.
    const bool saved = m_app.m_project.m_fileBound ? SaveBoundFile() : SaveUnderChosenName();
    if (saved) EndDialog(IDOK);
}

void CEditUsrDlg::CloseWithoutSaving() {
    EndDialog(IDCANCEL);
}

void CEditUsrDlg::OpenFile() {
    if (m_modified) {
        const int answer = AfxMessageBox(LocalizedText(IDS_SAVE_CHANGES), MessageIcon::None, MessageButtons::YesNo);
        if (answer == IDYES) {
            if (!ReviewBeforeSave()) return;
            const bool saved = m_app.m_project.m_fileBound ? SaveBoundFile() : SaveUnderChosenName();
            if (!saved) return;
        }
    }
    const std::optional<std::u16string> path = AskForUsersFile(/*open=*/true);
    if (path) OpenUsersFile(*path);
}

void CEditUsrDlg::OpenUsersFile(const std::u16string& path) {
    CRuntimeUsersProject& project = m_app.m_project;

    // The file read into emptied collections. A file that cannot be read changes nothing: the editor
    // keeps the file it had, so that a save can never write an empty list over the unreadable one.
    if (!project.OpenUsersFile(path)) {
        AfxMessageBox(project.GetLoadError().IsError()
                          ? CXmlArchive::FileErrorMessage(project.GetLoadError(), path, /*saving=*/false)
                          : LocalizedText(IDS_INVALID_FILE_FORMAT),
                      MessageIcon::Exclamation);
        return;
    }

    // The working copies and the list.
    RefillWorkingCopies();
    RefillItemList();

    // The start-up display: nothing shown.
    ChangeShown(Shown::Start);
    ClearFields();
    ShowValues();

    // A clean state bound to the file.
    SetModified(false);
    project.m_fileBound = true;
    SetTitle();
    WarnOfBrokenAuditJournal();
}

}  // namespace editusr
