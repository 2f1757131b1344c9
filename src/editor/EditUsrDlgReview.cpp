// The review of the changes before a save, and the question before leaving with unsaved changes. What
// changed is the core's comparison of the working copies with their saved state, in the words of
// rtusers diff; renames come from the edit history. The same lines go to the audit journal of a file
// that keeps one, with the reason asked for in the review.

#include "editor/EditUsrDlg.h"
#include "gui/MessageBoxService.h"
#include "gui/ReviewService.h"
#include "resources/ResourceIds.h"
#include "platform/Text.h"
#include "usersfile/AuditedSave.h"
#include "usersfile/Differences.h"

namespace editusr {

void CEditUsrDlg::KeepSavedState() {
    m_users.CopyTo(m_savedUsers);
    m_groups.CopyTo(m_savedGroups);
}

std::vector<std::u16string> CEditUsrDlg::PendingChanges() const {
    const CEditHistory::Renames renames = m_history.RenamesSinceSaved();
    return DifferenceLines(CompareGroups(m_savedGroups, m_groups, renames.groups),
                           CompareUsers(m_savedUsers, m_users, renames.users));
}

bool CEditUsrDlg::HasUnsavedChanges() const {
    return !CompareGroups(m_savedGroups, m_groups).Empty() || !CompareUsers(m_savedUsers, m_users).Empty();
}

bool CEditUsrDlg::ReviewBeforeSave() {
    const std::vector<std::u16string> lines = PendingChanges();
    if (lines.empty()) return true;
    const ReviewTexts texts{LocalizedText(IDS_REVIEW_TITLE), LocalizedText(IDS_REVIEW_HEADING), LocalizedText(IDS_SAVE),
                            LocalizedText(IDS_BACK), LocalizedText(IDS_AUDIT_REASON)};
    const bool journal = m_app.m_project.m_fileBound &&
                         KeepsAuditJournal(NativePath(m_app.m_project.m_users.GetFileName()), m_app.m_audit);
    m_auditReason.clear();
    return CReviewService::Current().Review(texts, lines, journal ? &m_auditReason : nullptr);
}

void CEditUsrDlg::WarnOfBrokenAuditJournal() {
    if (!m_app.m_project.m_fileBound) return;
    const std::string path = NativePath(m_app.m_project.m_users.GetFileName());
    if (!KeepsAuditJournal(path, m_app.m_audit)) return;
    const AuditCheck check = CheckAuditJournal(path, m_app.m_audit.key);
    if (check.readable && check.verdict.intact) return;
    AfxMessageBox(LocalizedText(IDS_AUDIT_BROKEN) + u"\n" +
                      Utf8ToUtf16(check.readable ? check.verdict.firstBreak : check.error),
                  MessageIcon::Warning);
}

void CEditUsrDlg::Leave() {
    if (!HasUnsavedChanges()) {
        CloseWithoutSaving();
        return;
    }
    switch (
        AfxMessageBox(LocalizedText(IDS_UNSAVED_CHANGES), MessageIcon::Warning, MessageButtons::DiscardReviewBack)) {
        case IDNO:  // Discard
            CloseWithoutSaving();
            break;
        case IDYES:  // Review, then save and close as OK does
            SaveAndClose();
            break;
        default:  // Back
            break;
    }
}

}  // namespace editusr
