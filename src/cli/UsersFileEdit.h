#pragma once
// One edit of a users file by rtusers: load, the editor's checks of the fields changed, the checks of a
// save over the whole result, and the safe write in the form the file had (or the one asked for).

#include <optional>
#include <string>

#include "cli/CliOptions.h"
#include "usersfile/Differences.h"
#include "usersfile/PasswordPolicy.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"

namespace editusr {

class CUsersFileEdit {
public:
    explicit CUsersFileEdit(const CCliOptions& options);

    // Loads the file; with createMissing a file that does not exist starts empty (its folder must).
    // Users a save would drop stop the edit unless --drop-unsaved was given. The exit status on failure,
    // reported.
    std::optional<int> Open(const std::u16string& path, bool createMissing = false);
    // The checks a save makes, reported one line each; true when the result may be written.
    bool PassesSaveRules() const;
    // Checks and writes the result; the exit status.
    int Save();
    // Writes the result without the checks, only if the file is still the one read; the exit status.
    int Write();

    // The single-field checks of the editor, each reporting the editor's message when it refuses.
    // A new name for a user or group: not empty (users: not shorter than -u), no other record's name in
    // any letter case (ownName, the record's own name, may differ from it in case only).
    bool CheckNewName(std::u16string_view name, bool isUser, std::u16string_view ownName = {}) const;
    // A new password of the user: not shorter than -p unless empty, and with --policy as the policy says
    // (a policy that warns only: a warning, and true). The numeric password: digits of the minimum length.
    bool CheckPassword(std::u16string_view password, std::u16string_view userName = {}) const;
    bool CheckNumericPassword(std::u16string_view password) const;
    // A new description of the record named ownName: warned of when the project uses it (--descriptions),
    // refused under -e when another user has it (ignoring case).
    bool CheckDescription(std::u16string_view description, std::u16string_view ownName) const;

    // The exact name of the group matching name: exactly, else ignoring case when only one does; says
    // why there is none (no group, or several that match ignoring case).
    std::optional<std::u16string> FindGroup(std::u16string_view name) const;

    CUserList& Users() { return m_project.m_users; }
    CUserGroupList& Groups() { return m_project.m_groups; }
    CRecordEditor& Editor() { return m_editor; }
    const CUserRules& Rules() const { return m_rules; }
    const CPasswordPolicy& Policy() const { return m_policy; }
    bool Encrypted() const;
    // Whether the file did not exist (Open with createMissing): writing it makes it.
    bool IsNewFile() const { return m_newFile; }
    // A rename made by the edit, so that the audit journal tells it as one (not a deletion and an addition).
    void NoteRename(bool isUser, const std::u16string& from, const std::u16string& to);
    // What the edit changed, in the words of rtusers diff.
    std::vector<std::u16string> ChangeLines() const;

private:
    const CCliOptions& m_options;
    CUserRules m_rules;
    CPasswordPolicy m_policy;  // --policy FILE
    CRuntimeUsersProject m_project;
    CFile m_lock;  // the file read, locked until the edit is written or given up
    CRecordEditor m_editor{m_project.m_users, m_project.m_groups};
    // The records as read (copies share their storage until edited), and the renames made since.
    CUserList m_readUsers;
    CUserGroupList m_readGroups;
    RenamePairs m_userRenames, m_groupRenames;
    std::u16string m_path;
    bool m_wasEncrypted = false;
    bool m_newFile = false;
};

// "groups 'A' and 'a' differ only in letter case" (users with users).
std::string CaseTwinsText(std::u16string_view first, std::u16string_view other, bool users);

}  // namespace editusr
