#include "cli/CliSupport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/TerminalText.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "xml/XmlArchive.h"

namespace editusr {

MessageAnswer CStandardErrorService::Show(const std::u16string& text, MessageIcon, MessageButtons buttons) {
    std::fprintf(stderr, "rtusers: %s\n", NativePath(text).c_str());
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void Fail(const std::string& message) {
    std::fprintf(stderr, "rtusers: %s\n", message.c_str());
}

void Fail(const std::u16string& message) {
    Fail(NativePath(message));
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "rtusers: warning: %s\n", message.c_str());
}

std::string Text(int id) {
    return Utf16ToUtf8(BuiltInString(id));
}

int Emit(const std::string& text, int status) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(std::string("cannot write to standard output: ") + std::strerror(errno));
            return kFileError;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return status;
}

bool LoadUsersFile(const std::u16string& path, CRuntimeUsersProject& project, std::vector<CUnsavedUser>* unsaved) {
    project.SetUsersFile(path);
    if (project.Load(unsaved)) return true;
    if (project.GetLoadError().IsError()) {
        Fail(CXmlArchive::FileErrorMessage(project.GetLoadError(), path, false, /*wholePath=*/true));
    } else {
        Fail("'" + NativePath(path) + "': " + Text(IDS_INVALID_FILE_FORMAT) +
             " It is no users file, or it is encrypted with another key.");
    }
    return false;
}

bool WriteUsersFile(const std::u16string& path, const CUserGroupList& groups, const CUserList& users, bool encrypted,
                    unsigned newFileMode) {
    CXmlArchive archive(encrypted ? CXmlArchive::kWriteEncrypted : CXmlArchive::kWritePlain);
    archive.SetNewFileMode(newFileMode);
    if (!archive.OpenArchive(path, true)) return false;
    if (!WriteUsersDocument(archive, groups, users)) {
        archive.AbandonArchive();
        Fail("'" + NativePath(path) + "' was not written: the document could not be built");
        return false;
    }
    return archive.CloseArchive();
}

std::string Who(std::u16string_view group, std::u16string_view user) {
    return TerminalText(group) + "\\" + TerminalText(user);
}

std::string UnsavedText(UnsavedReason reason) {
    switch (reason) {
        case UnsavedReason::NoGroup:
            return "user of no group; the editor does not save it";
        case UnsavedReason::RepeatedName:
            return "repeated user name; the editor keeps only the first";
        case UnsavedReason::EmptyName:
            return "user with an empty name; the editor does not save it";
    }
    return {};
}

std::string RuleLine(const CRuleViolation& v) {
    std::string message;
    switch (v.m_rule) {
        case UserRule::DuplicateDescription:
            message = Text(IDS_DESCRIPTION_IN_RUNTIME);
            break;
        case UserRule::DescriptionInProject:
            message = Text(IDS_DESCRIPTION_IN_PROJECT);
            for (char& c : message)
                if (c == '\n') c = ' ';
            break;
        case UserRule::DescriptionLength:
            message = Text(IDS_DESCRIPTION_LENGTH) + std::to_string(v.m_minimum);
            break;
        case UserRule::NameLength:
            message = Text(IDS_NAME_LENGTH) + std::to_string(v.m_minimum);
            break;
        case UserRule::PasswordLength:
            message = Text(IDS_PASSWORD_LENGTH) + std::to_string(v.m_minimum);
            break;
    }
    return Who(v.m_groupName, v.m_userName) + ": " + message;
}

std::vector<std::string> SaveRuleLines(const CUserList& users, const CUserRules& rules) {
    std::vector<std::string> lines;
    for (const CRuleViolation& v : FindDuplicateDescriptions(users, rules)) lines.push_back(RuleLine(v));
    for (const CRuleViolation& v : FindLengthViolations(users, rules)) lines.push_back(RuleLine(v));
    return lines;
}

std::u16string FromUtf8(std::string_view text) {
    return Utf8ToUtf16(text);
}

}  // namespace editusr
