// rtusers: show, check and convert runtime users files from the command line.

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/TerminalText.h"
#include "crypt/FileKey.h"
#include "platform/File.h"
#include "platform/HugePageHeap.h"
#include "platform/MessageService.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"
#include "usersfile/UsersDocument.h"
#include "xml/XmlArchive.h"

#ifndef EDITUSR_VERSION
#define EDITUSR_VERSION "0"
#endif

namespace editusr {
namespace {

enum ExitCode { kOk = 0, kViolations = 1, kUsage = 2, kFileError = 3 };

// Messages of the core (file errors of the archive) go to standard error.
class CStandardErrorService : public CMessageService {
public:
    MessageAnswer Show(const std::u16string& text, MessageIcon, MessageButtons buttons) override {
        std::fprintf(stderr, "rtusers: %s\n", Utf16ToUtf8(text).c_str());
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
};

void Fail(const std::string& message) {
    std::fprintf(stderr, "rtusers: %s\n", message.c_str());
}

std::string Text(int id) {
    return Utf16ToUtf8(BuiltInString(id));
}

// Loads a users file, plain or encrypted, into the collections; says why when it cannot.
bool LoadUsersFile(const std::string& path, CRuntimeUsersProject& project) {
    const std::u16string widePath = Utf8ToUtf16(path);
    CFile probe;
    CFileException error;
    if (!probe.Open(widePath, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        Fail(Utf16ToUtf8(CXmlArchive::FileErrorMessage(error, widePath, false)));
        return false;
    }
    probe.Close();
    project.SetUsersFile(widePath);
    if (!project.Load()) {
        Fail("'" + path + "': " + Text(IDS_INVALID_FILE_FORMAT) +
             " It is no users file, or it is encrypted with another key.");
        return false;
    }
    return true;
}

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

bool IsSecret(CUser::Field field) {
    return field == CUser::Password || field == CUser::NumericPassword;
}

std::u16string_view UserValue(const CUser& user, CUser::Field field, bool showSecrets) {
    const std::u16string_view value = user.Get(field);
    if (IsSecret(field) && !showSecrets && !value.empty()) return u"***";
    return value;
}

nlohmann::json UserJson(const CUser& user, bool showSecrets) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& info : CUser::Fields())
        json[Utf16ToUtf8(info.name)] = Utf16ToUtf8(UserValue(user, info.field, showSecrets));
    return json;
}

int Show(const CCliOptions& options) {
    CRuntimeUsersProject project;
    if (!LoadUsersFile(options.m_files[0], project)) return kFileError;
    GroupMembers members = Members(project);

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
        nlohmann::json document = {{"File", options.m_files[0]}, {"Groups", groups}, {"UsersOfNoGroup", ungrouped}};
        std::cout << document.dump(2) << '\n';
        return kOk;
    }

    // The file's texts may hold control characters: they are shown escaped, never sent to the terminal.
    std::cout << "Users file " << TerminalText(Utf8ToUtf16(options.m_files[0])) << ": " << members.groups.size()
              << " groups, " << project.m_users.GetCount() << " users\n";
    auto printUser = [&](const CUser& user) {
        std::cout << "    User " << TerminalText(user.Get(CUser::Name)) << '\n';
        for (const auto& info : CUser::Fields()) {
            if (info.field == CUser::Name || info.field == CUser::GroupName) continue;
            std::cout << "        " << Utf16ToUtf8(info.name) << ": "
                      << TerminalText(UserValue(user, info.field, options.m_showSecrets)) << '\n';
        }
    };
    for (const auto& [group, users] : members.groups) {
        std::cout << "\nGroup " << TerminalText(group.Get(CUserGroup::Name)) << '\n';
        for (const auto& info : CUserGroup::Fields()) {
            if (info.field == CUserGroup::Name) continue;
            std::cout << "    " << Utf16ToUtf8(info.name) << ": " << TerminalText(group.Get(info.field)) << '\n';
        }
        for (const CUser& user : users) printUser(user);
    }
    if (!members.ungrouped.empty()) {
        std::cout << "\nUsers of no group (the editor does not save them)\n";
        for (const CUser& user : members.ungrouped) printUser(user);
    }
    return kOk;
}

int Check(const CCliOptions& options) {
    CRuntimeUsersProject project;
    if (!LoadUsersFile(options.m_files[0], project)) return kFileError;
    if (!options.m_descriptionsFile.empty() && !project.ReadDescriptions(Utf8ToUtf16(options.m_descriptionsFile))) {
        Fail("'" + options.m_descriptionsFile + "' cannot be read as a description list");
        return kFileError;
    }
    const CUserRules rules{options.m_checkDescriptions, options.m_minNameLength, options.m_minPasswordLength};
    std::vector<std::string> lines;
    auto who = [](const CRuleViolation& v) { return TerminalText(v.m_groupName) + "\\" + TerminalText(v.m_userName); };
    for (const CRuleViolation& v : FindDuplicateDescriptions(project.m_users, rules))
        lines.push_back(who(v) + ": " + Text(IDS_DESCRIPTION_IN_RUNTIME));
    std::string inProject = Text(IDS_DESCRIPTION_IN_PROJECT);
    for (char& c : inProject)
        if (c == '\n') c = ' ';
    for (const CRuleViolation& v : FindProjectDescriptions(project.m_users, project.m_descriptions))
        lines.push_back(who(v) + ": " + inProject);
    for (const CRuleViolation& v : FindLengthViolations(project.m_users, rules)) {
        int id = v.m_rule == UserRule::NameLength          ? IDS_NAME_LENGTH
                 : v.m_rule == UserRule::DescriptionLength ? IDS_DESCRIPTION_LENGTH
                                                           : IDS_PASSWORD_LENGTH;
        lines.push_back(who(v) + ": " + Text(id) + std::to_string(v.m_minimum));
    }
    for (const std::string& line : lines) std::cout << line << '\n';
    if (lines.empty()) std::cout << "No violations among " << project.m_users.GetCount() << " users.\n";
    return lines.empty() ? kOk : kViolations;
}

int Convert(const CCliOptions& options) {
    CRuntimeUsersProject project;
    if (!LoadUsersFile(options.m_files[0], project)) return kFileError;
    CXmlArchive archive(options.m_encrypt ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
    if (!archive.OpenArchive(Utf8ToUtf16(options.m_files[1]), true)) return kFileError;
    WriteUsersDocument(archive, project.m_groups, project.m_users);
    if (!archive.CloseArchive()) return kFileError;
    size_t ungrouped = Members(project).ungrouped.size();
    if (ungrouped > 0) Fail("warning: " + std::to_string(ungrouped) + " users of no group were not written");
    return kOk;
}

int Run(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CCliOptions options;
    std::string error;
    if (!ParseCliOptions(arguments, options, error)) {
        Fail(error + " (see rtusers --help)");
        return kUsage;
    }
    if (options.m_command == CliCommand::Help) {
        std::cout << kCliUsage;
        return kOk;
    }
    if (options.m_command == CliCommand::Version) {
        std::cout << "rtusers " << EDITUSR_VERSION << '\n';
        return kOk;
    }

    CStandardErrorService messages;
    CMessageService::Install(&messages);
    CFileKey siteKey;
    if (!options.m_keyFile.empty()) {
        std::u16string message;
        if (!siteKey.LoadFile(Utf8ToUtf16(options.m_keyFile), &message)) {
            Fail(Utf16ToUtf8(message));
            return kFileError;
        }
        CFileKey::Install(&siteKey);
    }
    switch (options.m_command) {
        case CliCommand::Show:
            return Show(options);
        case CliCommand::Check:
            return Check(options);
        case CliCommand::Convert:
            return Convert(options);
        default:
            return kUsage;
    }
}

}  // namespace
}  // namespace editusr

int main(int argc, char** argv) {
    editusr::UseHugePageHeap(argv);
    return editusr::Run(argc, argv);
}
