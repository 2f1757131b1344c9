#pragma once
// What the commands of rtusers share: exit statuses, messages to standard error, output to standard
// output, loading and writing users files and the lines that report broken rules.

#include <string>
#include <string_view>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/MessageService.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"
#include "usersfile/UsersDocument.h"

namespace editusr {

enum ExitCode { kOk = 0, kRefused = 1, kUsage = 2, kFileError = 3 };

// Messages of the core (file errors of the archive) go to standard error. Texts that name a file give
// its name back byte for byte, as it was given.
class CStandardErrorService : public CMessageService {
public:
    MessageAnswer Show(const std::u16string& text, MessageIcon icon, MessageButtons buttons) override;
};

// "rtusers: message" on standard error.
void Fail(const std::string& message);
void Fail(const std::u16string& message);
// "rtusers: warning: message" on standard error.
void Warn(const std::string& message);

// The built-in text of a string id, as UTF-8.
std::string Text(int id);

// Writes all of text to standard output; a failed write (a full disk, a closed pipe...) is reported
// with its cause and turns the exit status into kFileError.
int Emit(const std::string& text, int status);

// Loads a users file, plain or encrypted, into the collections; says why when it cannot.
bool LoadUsersFile(const std::u16string& path, CRuntimeUsersProject& project,
                   std::vector<CUnsavedUser>* unsaved = nullptr);

// Writes the groups and their users as the editor saves them, through a temporary file renamed over
// path; file errors are reported. A new file gets newFileMode less the umask.
bool WriteUsersFile(const std::u16string& path, const CUserGroupList& groups, const CUserList& users, bool encrypted,
                    unsigned newFileMode = 0600);

// "group\user" with control characters escaped.
std::string Who(std::u16string_view group, std::u16string_view user);
// Why a save would leave a user out.
std::string UnsavedText(UnsavedReason reason);
// "group\user: message" for a broken rule.
std::string RuleLine(const CRuleViolation& violation);
// The rules every save checks (unique descriptions, lengths), one line per violation.
std::vector<std::string> SaveRuleLines(const CUserList& users, const CUserRules& rules);

// UTF-8 text of the command line or a source file as the core's text.
std::u16string FromUtf8(std::string_view text);

}  // namespace editusr
