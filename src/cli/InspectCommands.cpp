// show, check and convert: reading users files without changing them.

#include <cerrno>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/UsersFileEdit.h"
#include "platform/File.h"
#include "platform/TerminalText.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"
#include "usersfile/UsersDocument.h"
#include "usersfile/UsersTable.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

// The users of each group, matched ignoring case, in collection order; users of no group last. The
// pointers are the collection's.
struct GroupMembers {
    std::vector<std::pair<const CUserGroup*, std::vector<const CUser*>>> groups;
    std::vector<const CUser*> ungrouped;
};

GroupMembers Members(const CRuntimeUsersProject& project) {
    GroupMembers members;
    std::unordered_map<std::u16string, std::vector<size_t>> groupsByName;
    project.m_groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        groupsByName[FoldCase(group.Get(CUserGroup::Name))].push_back(members.groups.size());
        members.groups.push_back({&group, {}});
    });
    project.m_users.ForEach([&](std::u16string_view, const CUser& user) {
        auto found = groupsByName.find(FoldCase(user.Get(CUser::GroupName)));
        if (found == groupsByName.end()) {
            members.ungrouped.push_back(&user);
            return;
        }
        for (size_t index : found->second) members.groups[index].second.push_back(&user);
    });
    return members;
}

std::u16string_view UserValue(const CUser& user, CUser::Field field, bool showSecrets) {
    const std::u16string_view value = user.Get(field);
    if (KindOf(field) == FieldKind::Secret && !showSecrets && !value.empty()) return u"***";
    return value;
}

}  // namespace

std::vector<std::string> PolicyLines(const CUserList& users, const CPasswordPolicy& policy, int32_t minPasswordLength) {
    // The passwords checked all at once (on every core), the lines then made in the users' order. A password
    // shorter than -p has its line from the length rule already.
    std::vector<CPasswordPolicy::PasswordOfUser> checked;
    std::vector<bool> isChecked;  // of each user, in order
    users.ForEach([&](std::u16string_view, const CUser& user) {
        const std::u16string_view password = user.Get(CUser::Password);
        isChecked.push_back(!IsPasswordTooShort(password, minPasswordLength));
        if (isChecked.back()) checked.push_back({password, user.Get(CUser::Name)});
    });
    const std::vector<CPasswordVerdict> verdicts = policy.CheckAll(checked);
    std::vector<std::string> lines;
    size_t userIndex = 0, next = 0;
    users.ForEach([&](std::u16string_view, const CUser& user) {
        const std::u16string_view name = user.Get(CUser::Name);
        if (isChecked[userIndex++])
            if (const CPasswordVerdict& verdict = verdicts[next++]; !verdict.Passed())
                lines.push_back(Who(user.Get(CUser::GroupName), name) + ": " + PasswordReason(verdict));
        if (const CPasswordVerdict verdict = policy.CheckNumeric(user.Get(CUser::NumericPassword)); !verdict.Passed())
            lines.push_back(Who(user.Get(CUser::GroupName), name) + ": numeric password: " + PasswordReason(verdict));
    });
    return lines;
}

int ShowCommand(const CCliOptions& options) {
    CRuntimeUsersProject project;
    std::vector<CUnsavedUser> unsaved;
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), project, &unsaved)) return kFileError;
    // Users of no group are among the collection's users; the others the readers dropped.
    std::vector<const CUnsavedUser*> unread;
    for (const CUnsavedUser& entry : unsaved)
        if (entry.reason != UnsavedReason::NoGroup) unread.push_back(&entry);

    if (options.m_json) {
        // The shape of an export, written as it is made, with what the editor would not save added.
        size_t leftOut = 0;
        const std::vector<const CUser*> users = ExportedUsers(project.m_groups, project.m_users, leftOut);
        CShownExtras extras;
        if (leftOut > 0) extras.usersOfNoGroup = Members(project).ungrouped;
        for (const CUnsavedUser* entry : unread)
            extras.usersNotRead.emplace_back(&entry->user, UnsavedText(entry->reason));
        int writeError = 0;
        const bool written = ExportJson(
            project.m_groups, users, options.m_showSecrets,
            [&](std::string_view piece) { return (writeError = WriteToStandardOutput(piece)) == 0; }, &extras);
        if (written) return kOk;
        Fail(std::string("cannot write to standard output: ") + std::strerror(writeError));
        return kFileError;
    }

    const GroupMembers members = Members(project);
    // The file's texts may hold control characters: they are shown escaped, never sent to the terminal.
    std::ostringstream out;
    out << "Users file " << TerminalText(Utf8ToUtf16(options.m_files[0])) << ": "
        << Counted(members.groups.size(), "group") << ", " << Counted(project.m_users.GetCount(), "user") << '\n';
    auto printUser = [&](const CUser& user) {
        out << "    User " << TerminalText(user.Get(CUser::Name)) << '\n';
        for (const auto& info : CUser::Fields()) {
            if (info.field == CUser::Name || info.field == CUser::GroupName) continue;
            out << "        " << Utf16ToUtf8(info.name) << ": "
                << TerminalText(UserValue(user, info.field, options.m_showSecrets)) << '\n';
        }
    };
    for (const auto& [group, users] : members.groups) {
        out << "\nGroup " << TerminalText(group->Get(CUserGroup::Name)) << '\n';
        for (const auto& info : CUserGroup::Fields()) {
            if (info.field == CUserGroup::Name) continue;
            out << "    " << Utf16ToUtf8(info.name) << ": " << TerminalText(group->Get(info.field)) << '\n';
        }
        for (const CUser* user : users) printUser(*user);
    }
    if (!members.ungrouped.empty()) {
        out << "\nUsers of no group (the editor does not save them)\n";
        for (const CUser* user : members.ungrouped) printUser(*user);
    }
    if (!unread.empty()) {
        out << "\nUsers the editor does not read (repeated or empty names)\n";
        for (const CUnsavedUser* entry : unread) {
            printUser(entry->user);
            out << "        Group: " << TerminalText(entry->user.Get(CUser::GroupName)) << '\n';
            out << "        Reason: " << UnsavedText(entry->reason) << '\n';
        }
    }
    return Emit(out.str(), kOk);
}

int CheckCommand(const CCliOptions& options) {
    CRuntimeUsersProject project;
    std::vector<CUnsavedUser> unsaved;
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), project, &unsaved)) return kFileError;
    if (!options.m_descriptionsFile.empty() && !ReadDescriptionList(options.m_descriptionsFile, project))
        return kFileError;
    const CUserRules rules{options.m_checkDescriptions, options.m_minNameLength, options.m_minPasswordLength};
    CPasswordPolicy policy;
    if (!LoadPasswordPolicy(options.m_policyFile, options.m_minPasswordLength, policy)) return kUsage;
    std::vector<std::string> lines;
    for (const CUnsavedUser& entry : unsaved)
        lines.push_back(Who(entry.user.Get(CUser::GroupName), entry.user.Get(CUser::Name)) + ": " +
                        UnsavedText(entry.reason));
    for (const CRuleViolation& v : FindDuplicateDescriptions(project.m_users, rules)) lines.push_back(RuleLine(v));
    for (const CRuleViolation& v : FindProjectDescriptions(project.m_users, project.m_descriptions))
        lines.push_back(RuleLine(v));
    for (const CRuleViolation& v : FindLengthViolations(project.m_users, rules)) lines.push_back(RuleLine(v));
    for (const auto& [first, other] : FindNamesEqualIgnoringCase(project.m_groups))
        lines.push_back(CaseTwinsText(first, other, false) + ": their users are written under both");
    for (const auto& [first, other] : FindNamesEqualIgnoringCase(project.m_users))
        lines.push_back(CaseTwinsText(first, other, true));
    if (options.m_expiry) {
        const std::vector<std::string> expiry = ExpiryLines(project.m_users, options.m_expiryDays);
        lines.insert(lines.end(), expiry.begin(), expiry.end());
    }
    if (policy.IsConfigured()) {
        // A policy that warns only: warnings, which leave the status alone.
        std::vector<std::string> failing = PolicyLines(project.m_users, policy, options.m_minPasswordLength);
        if (policy.Warns())
            for (const std::string& line : failing) Warn(line);
        else
            lines.insert(lines.end(), failing.begin(), failing.end());
    }
    std::string out;
    for (const std::string& line : lines) out += line + '\n';
    if (lines.empty()) out = "No violations among " + Counted(project.m_users.GetCount(), "user") + ".\n";
    return Emit(out, lines.empty() ? kOk : kRefused);
}

// A change of container only: the text of IN is stored in OUT byte for byte, decrypted or encrypted.
int ConvertCommand(const CCliOptions& options) {
    const std::u16string in = PathFromNative(options.m_files[0]);
    const std::u16string out = PathFromNative(options.m_files[1]);
    // IN stays locked against writers while it is checked and read, and is let go before OUT is
    // written (OUT may be IN).
    CFile held;
    CFileException error;
    if (!held.Open(in, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        Fail(CXmlArchive::FileErrorMessage(error, in, false, /*wholePath=*/true));
        return kFileError;
    }
    bool encrypted = false;
    {
        CRuntimeUsersProject project;
        if (!LoadUsersFile(in, project)) return kFileError;
        encrypted = project.WasEncrypted();
    }
    std::string bytes;
    try {
        if (!CRuntimeUsersProject::ReadTextBytes(held, encrypted, bytes)) {
            error = held.GetLastError();
            if (!error.IsError()) error.Set(EIO, in, std::string());
            Fail(CXmlArchive::FileErrorMessage(error, in, false, /*wholePath=*/true));
            return kFileError;
        }
    } catch (const std::bad_alloc&) {
        error.Set(ENOMEM, in, std::string());
        Fail(CXmlArchive::FileErrorMessage(error, in, false, /*wholePath=*/true));
        return kFileError;
    }
    // A new OUT is its owner's only, as a new users file is, whatever IN's mode: it holds passwords.
    held.Close();
    // The records are unchanged; a journal of OUT records the new bytes all the same.
    CReplaceGuard guard;
    AddAuditEntry(guard, NativePath(out), options.m_audit, {});
    if (!CXmlArchive::WriteBytes(out, {bytes}, options.m_encrypt, 0600, error, guard)) {
        Fail(CXmlArchive::FileErrorMessage(error, out, true, /*wholePath=*/true));
        return kFileError;
    }
    return kOk;
}

}  // namespace editusr
