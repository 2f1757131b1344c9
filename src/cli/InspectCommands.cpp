// show, check and convert: reading users files without changing them.

#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "cli/UsersFileEdit.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

namespace editusr {
namespace {

// The users of each group, matched ignoring case, in collection order; users of no group last.
struct GroupMembers {
    std::vector<std::pair<CUserGroup, std::vector<CUser>>> groups;
    std::vector<CUser> ungrouped;
};

GroupMembers Members(const CRuntimeUsersProject& project) {
    GroupMembers members;
    std::unordered_map<std::u16string, std::vector<size_t>> groupsByName;
    project.m_groups.ForEach([&](std::u16string_view, const CUserGroup& group) {
        groupsByName[FoldCase(group.Get(CUserGroup::Name))].push_back(members.groups.size());
        members.groups.push_back({group, {}});
    });
    project.m_users.ForEach([&](std::u16string_view, const CUser& user) {
        auto found = groupsByName.find(FoldCase(user.Get(CUser::GroupName)));
        if (found == groupsByName.end()) {
            members.ungrouped.push_back(user);
            return;
        }
        for (size_t index : found->second) members.groups[index].second.push_back(user);
    });
    return members;
}

std::u16string_view UserValue(const CUser& user, CUser::Field field, bool showSecrets) {
    const std::u16string_view value = user.Get(field);
    if (KindOf(field) == FieldKind::Secret && !showSecrets && !value.empty()) return u"***";
    return value;
}

nlohmann::json UserJson(const CUser& user, bool showSecrets) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& info : CUser::Fields())
        json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(UserValue(user, info.field, showSecrets));
    return json;
}

}  // namespace

int ShowCommand(const CCliOptions& options) {
    CRuntimeUsersProject project;
    std::vector<CUnsavedUser> unsaved;
    if (!LoadUsersFile(PathFromNative(options.m_files[0]), project, &unsaved)) return kFileError;
    GroupMembers members = Members(project);
    // Users of no group are among the collection's users; the others the readers dropped.
    std::vector<const CUnsavedUser*> unread;
    for (const CUnsavedUser& entry : unsaved)
        if (entry.reason != UnsavedReason::NoGroup) unread.push_back(&entry);

    if (options.m_json) {
        nlohmann::json groups = nlohmann::json::array();
        for (const auto& [group, users] : members.groups) {
            nlohmann::json json = nlohmann::json::object();
            for (const auto& info : CUserGroup::Fields())
                json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(group.Get(info.field));
            json["Users"] = nlohmann::json::array();
            for (const CUser& user : users) json["Users"].push_back(UserJson(user, options.m_showSecrets));
            groups.push_back(std::move(json));
        }
        nlohmann::json ungrouped = nlohmann::json::array();
        for (const CUser& user : members.ungrouped) ungrouped.push_back(UserJson(user, options.m_showSecrets));
        nlohmann::json notRead = nlohmann::json::array();
        for (const CUnsavedUser* entry : unread) {
            nlohmann::json json = UserJson(entry->user, options.m_showSecrets);
            json["Reason"] = UnsavedText(entry->reason);
            notRead.push_back(std::move(json));
        }
        nlohmann::json document = {
            {"File", options.m_files[0]}, {"Groups", groups}, {"UsersOfNoGroup", ungrouped}, {"UsersNotRead", notRead}};
        return Emit(document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n', kOk);
    }

    // The file's texts may hold control characters: they are shown escaped, never sent to the terminal.
    std::ostringstream out;
    out << "Users file " << TerminalText(Utf8ToUtf16(options.m_files[0])) << ": " << members.groups.size()
        << " groups, " << project.m_users.GetCount() << " users\n";
    auto printUser = [&](const CUser& user) {
        out << "    User " << TerminalText(user.Get(CUser::Name)) << '\n';
        for (const auto& info : CUser::Fields()) {
            if (info.field == CUser::Name || info.field == CUser::GroupName) continue;
            out << "        " << Utf16ToUtf8(info.name) << ": "
                << TerminalText(UserValue(user, info.field, options.m_showSecrets)) << '\n';
        }
    };
    for (const auto& [group, users] : members.groups) {
        out << "\nGroup " << TerminalText(group.Get(CUserGroup::Name)) << '\n';
        for (const auto& info : CUserGroup::Fields()) {
            if (info.field == CUserGroup::Name) continue;
            out << "    " << Utf16ToUtf8(info.name) << ": " << TerminalText(group.Get(info.field)) << '\n';
        }
        for (const CUser& user : users) printUser(user);
    }
    if (!members.ungrouped.empty()) {
        out << "\nUsers of no group (the editor does not save them)\n";
        for (const CUser& user : members.ungrouped) printUser(user);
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
    if (!options.m_descriptionsFile.empty() && !project.ReadDescriptions(PathFromNative(options.m_descriptionsFile))) {
        Fail("'" + options.m_descriptionsFile + "' cannot be read as a description list");
        return kFileError;
    }
    const CUserRules rules{options.m_checkDescriptions, options.m_minNameLength, options.m_minPasswordLength};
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
    std::string out;
    for (const std::string& line : lines) out += line + '\n';
    if (lines.empty()) out = "No violations among " + std::to_string(project.m_users.GetCount()) + " users.\n";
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
    // A new OUT may be read by whom IN may be read, no one else.
    struct stat info {};
    const unsigned mode = ::stat(NativePath(in).c_str(), &info) == 0 ? (info.st_mode & 0777) : 0600;
    held.Close();
    if (!CXmlArchive::WriteBytes(out, {bytes}, options.m_encrypt, mode, error)) {
        Fail(CXmlArchive::FileErrorMessage(error, out, true, /*wholePath=*/true));
        return kFileError;
    }
    return kOk;
}

}  // namespace editusr
