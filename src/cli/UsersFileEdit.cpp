/*
 * Carries one edit of a users file from reading to writing: Open loads the file under an exclusive
 * lock, the caller changes the project in memory, and Save or Write puts it back. Open must come
 * first, because it sets the path, lock, password policy and copies of the records as read that
 * later steps depend on. The Check methods judge single values before a caller stores them, while
 * Save judges the whole result again. Write compares the project with the copies to describe the
 * change, and replaces the file only under the lock and the identity taken at reading.
 */
#include "cli/UsersFileEdit.h"

#include <sys/stat.h>

#include "cli/CliSupport.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace editusr {

// The values in braces fill m_rules by position, so their order must follow that of its members.
CUsersFileEdit::CUsersFileEdit(const CCliOptions& options)
    : m_options(options), m_rules{options.m_checkDescriptions, options.m_minNameLength, options.m_minPasswordLength} {}

// No value means the edit may go on; a value is the exit status to return at once, its reason
// already printed where this code finds the fault.
std::optional<int> CUsersFileEdit::Open(const std::u16string& path, bool createMissing) {
    m_path = path;
    if (!LoadPasswordPolicy(m_options.m_policyFile, m_rules.m_minPasswordLength, m_policy)) return kUsage;
    struct stat info {};
    // lstat does not follow links, so a link whose target is gone still counts as existing and is
    // not taken for a new file. An error other than ENOENT also goes the locked way.
    if (createMissing && ::lstat(NativePath(path).c_str(), &info) != 0 && errno == ENOENT) {
        m_newFile = true;
    } else {
        // The lock is held from the read to the rename of the save: another edit waits for this one, and
        // then reads its result.
        std::vector<CUnsavedUser> unsaved;
        if (!OpenLockedUsersFile(path, m_lock, /*exclusive=*/true)) return kFileError;
        if (!LoadUsersFile(path, m_project, &unsaved, &m_lock)) return kFileError;
        m_wasEncrypted = m_project.WasEncrypted();
        for (const CUnsavedUser& entry : unsaved) {
            const std::string line =
                Who(entry.user.Get(CUser::GroupName), entry.user.Get(CUser::Name)) + ": " + UnsavedText(entry.reason);
            // Each user that a save would lose is reported before the edit is refused below, so
            // one run shows them all.
            if (m_options.m_dropUnsaved)
                Warn(line + "; dropped");
            else
                Fail(line);
        }
        if (!unsaved.empty() && !m_options.m_dropUnsaved) {
            Fail("the file was not changed: saving would drop the users above (--drop-unsaved lets them go)");
            return kRefused;
        }
    }
    if (!m_options.m_descriptionsFile.empty() && !ReadDescriptionList(m_options.m_descriptionsFile, m_project))
        return kFileError;
    // Taken before the caller can change anything: ChangeLines compares against these copies, and
    // a later copy would hide edits from the journal.
    m_project.m_users.CopyTo(m_readUsers);
    m_project.m_groups.CopyTo(m_readGroups);
    return std::nullopt;
}

// A form given in the options wins, even to turn encryption off; otherwise the file keeps the form
// it was read in.
bool CUsersFileEdit::Encrypted() const {
    return m_options.m_formGiven ? m_options.m_encrypt : m_wasEncrypted;
}

// Collects all broken rules before printing, so the user need not fix and retry one at a time.
bool CUsersFileEdit::PassesSaveRules() const {
    std::vector<std::string> lines = SaveRuleLines(m_project.m_users, m_rules);
    // Users match their group ignoring case: groups whose names differ in case only would each get them.
    for (const auto& [first, other] : FindNamesEqualIgnoringCase(m_project.m_groups))
        lines.push_back(CaseTwinsText(first, other, false) + ": their users would be written twice (rename one)");
    for (const std::string& line : lines) Fail(line);
    return lines.empty();
}

// For callers that have not judged the whole result yet; ImportCommand runs SaveRuleLines into its
// own report and calls Write directly.
int CUsersFileEdit::Save() {
    if (!PassesSaveRules()) {
        Fail("the file was not changed");
        return kRefused;
    }
    return Write();
}

int CUsersFileEdit::Write() {
    // Besides the lock, the file must still be the one read: a program that takes no lock may have
    // written or replaced it meanwhile (a missing file must still be missing).
    CReplaceGuard guard;
    guard.expected = m_newFile ? CFileIdentity::Missing() : m_project.GetFileIdentity();
    // The guard only points to the lock, which as a member outlives the write. For a new file Open
    // has taken no lock, and the check that the file is still missing stands in.
    guard.heldLock = &m_lock;
    // The save's entry in the file's journal (when it keeps one) is written just before the replace.
    AddAuditEntry(guard, NativePath(m_path), m_options.m_audit, [this] { return ChangeLines(); });
    return WriteUsersFile(m_path, m_project.m_groups, m_project.m_users, Encrypted(), guard) ? kOk : kFileError;
}

// Renames are kept as pairs in the order made, users and groups apart, and go to the comparison in
// ChangeLines, since the two sets of records alone do not tell a rename from a delete and an add.
void CUsersFileEdit::NoteRename(bool isUser, const std::u16string& from, const std::u16string& to) {
    (isUser ? m_userRenames : m_groupRenames).emplace_back(from, to);
}

std::vector<std::u16string> CUsersFileEdit::ChangeLines() const {
    return DifferenceLines(CompareGroups(m_readGroups, m_project.m_groups, m_groupRenames),
                           CompareUsers(m_readUsers, m_project.m_users, m_userRenames));
}

bool CUsersFileEdit::CheckNewName(std::u16string_view name, bool isUser, std::u16string_view ownName) const {
    if (IsNameTooShort(name, isUser, m_rules.m_minNameLength)) {
        Fail(Text(IDS_NAME_LENGTH) + std::to_string(NamedMinimum(m_rules.m_minNameLength)));
        return false;
    }
    // Names are told apart ignoring case: another record's name in any letter case is taken.
    const std::vector<std::u16string> taken =
        isUser ? m_project.m_users.KeysIgnoringCase(name) : m_project.m_groups.KeysIgnoringCase(name);
    // ownName is the record being edited and never blocks itself: renaming "Bob" to "BOB" finds
    // only the key "Bob" and passes. Adding "BOB" beside an existing "bob" is refused, with "(as
    // 'bob')" showing the spelling taken.
    for (const std::u16string& key : taken) {
        if (key == ownName) continue;
        Fail(Text(isUser ? IDS_USER_ALREADY_PRESENT : IDS_GROUP_ALREADY_PRESENT) +
             (key == name ? std::string() : " (as '" + TerminalText(key) + "')"));
        return false;
    }
    return true;
}

bool CUsersFileEdit::CheckPassword(std::u16string_view password, std::u16string_view userName) const {
    if (IsPasswordTooShort(password, m_rules.m_minPasswordLength)) {
        Fail(Text(IDS_PASSWORD_LENGTH) + std::to_string(m_rules.m_minPasswordLength));
        return false;
    }
    // A verdict has three outcomes: passed is silent, refused prints an error and gives false, and
    // anything between prints a warning but lets the password through.
    const CPasswordVerdict verdict = m_policy.Check(password, userName);
    if (verdict.Passed()) return true;
    (verdict.Refused() ? Fail(PasswordReason(verdict)) : Warn(PasswordReason(verdict)));
    return !verdict.Refused();
}

bool CUsersFileEdit::CheckNumericPassword(std::u16string_view password) const {
    const CPasswordVerdict verdict = m_policy.CheckNumeric(password);
    if (verdict.Passed()) return true;
    const std::string line = "numeric password: " + PasswordReason(verdict);
    (verdict.Refused() ? Fail(line) : Warn(line));
    return !verdict.Refused();
}

// Two separate checks: use in the project only warns, while use by another user refuses, and only
// when the rules ask for it.
bool CUsersFileEdit::CheckDescription(std::u16string_view description, std::u16string_view ownName) const {
    // A description the project uses is warned of whenever the list is given, as check reports it.
    if (m_project.m_descriptions.CountNoCase(description) > 0) {
        std::string message = Text(IDS_DESCRIPTION_IN_PROJECT);
        // The message text may hold line breaks; as spaces they keep the warning on one line.
        for (char& c : message)
            if (c == '\n') c = ' ';
        Warn(message);
    }
    if (!m_rules.m_checkDescriptions) return true;
    if (IsDescriptionUsedByOther(m_project.m_users, description, ownName)) {
        Fail(Text(IDS_DESCRIPTION_IN_RUNTIME));
        return false;
    }
    return true;
}

// An exact name wins even when others differ from it only in case. With groups "Ops" and "OPS",
// "Ops" is found at once, but "ops" matches both and fails, naming them.
std::optional<std::u16string> CUsersFileEdit::FindGroup(std::u16string_view name) const {
    if (m_project.m_groups.Exists(name)) return std::u16string(name);
    const std::vector<std::u16string> matches = m_project.m_groups.KeysIgnoringCase(name);
    if (matches.size() == 1) return matches.front();
    if (matches.empty()) {
        Fail("no group named '" + TerminalText(name) + "'");
    } else {
        std::string names;
        for (const std::u16string& match : matches) names += (names.empty() ? "'" : ", '") + TerminalText(match) + "'";
        Fail("'" + TerminalText(name) + "' matches " + std::to_string(matches.size()) +
             " groups ignoring letter case (" + names + "): give the exact name");
    }
    return std::nullopt;
}

// Only words the message; the caller has found the pair, and the flag picks the noun.
std::string CaseTwinsText(std::u16string_view first, std::u16string_view other, bool users) {
    return std::string(users ? "users" : "groups") + " '" + TerminalText(first) + "' and '" + TerminalText(other) +
           "' differ only in letter case";
}

}  // namespace editusr
