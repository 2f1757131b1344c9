#pragma once
// What the commands of rtusers share: exit statuses, messages to standard error, output to standard
// output, loading and writing users files and the lines that report broken rules.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/MessageService.h"
#include "usersfile/PasswordPolicy.h"
#include "usersfile/RuntimeUsersProject.h"
#include "usersfile/UserRules.h"
#include "usersfile/UsersDocument.h"

namespace editusr {

// kChanged only where asked for (import --exit-code): the command changed the file.
enum ExitCode { kOk = 0, kRefused = 1, kUsage = 2, kFileError = 3, kChanged = 4 };

// Messages of the core (file errors of the archive) go to standard error. Texts that name a file give
// its name back byte for byte, as it was given.
class CStandardErrorService : public CMessageService {
public:
    MessageAnswer Show(const std::u16string& text, MessageIcon icon, MessageButtons buttons) override;
};

// "rtusers: message" on standard error.
void Fail(const char* message);  // allocates nothing: also when memory has run out
void Fail(const std::string& message);
void Fail(const std::u16string& message);
// "rtusers: warning: message" on standard error.
void Warn(const std::string& message);

// The built-in text of a string id, as UTF-8.
std::string Text(int id);

// Writes all of text to standard output; a failed write (a full disk, a closed pipe...) is reported
// with its cause and turns the exit status into kFileError.
int Emit(const std::string& text, int status);
// Writes all of text to standard output; the errno of a failed write, else 0. Reports nothing.
int WriteToStandardOutput(std::string_view text);
// Writes the report of an edit already saved to standard output. A failed write does not undo the edit:
// it is reported as "<done>; the report could not be written: cause" and the status stays.
int EmitAfterSave(const std::string& text, const std::string& done, int status);

// How long a command waits for another program's lock on a users file to go (--wait); set for each run,
// which starts the run's warnings afresh.
void SetLockWait(std::chrono::milliseconds wait);

// Opens a users file under a lock: shared to read it, exclusive to edit it (then held until the edit is
// written), waiting up to the --wait time for another program's lock. When a save of another program
// replaced the file meanwhile, the new file is opened. Says why when it cannot.
bool OpenLockedUsersFile(const std::u16string& path, CFile& file, bool exclusive);

// Loads a users file, plain or encrypted, into the collections, through locked when given (the file
// opened by OpenLockedUsersFile), else under a shared lock of its own; says why when it cannot. Warns
// (once a run) when group or others may read the file.
bool LoadUsersFile(const std::u16string& path, CRuntimeUsersProject& project,
                   std::vector<CUnsavedUser>* unsaved = nullptr, CFile* locked = nullptr);

// Reads the description list of an HMI project (--descriptions) into the project; says why when it cannot
// be read or is no description list.
bool ReadDescriptionList(const std::string& file, CRuntimeUsersProject& project);

// Writes the groups and their users as the editor saves them, through a temporary file renamed over
// path, with the guard's checks; file errors are reported. A new file gets newFileMode less the umask.
bool WriteUsersFile(const std::u16string& path, const CUserGroupList& groups, const CUserList& users, bool encrypted,
                    const CReplaceGuard& guard = {}, unsigned newFileMode = 0600);

// "1 group", "2 groups": a count with the noun in the number it takes (the plural adds "s").
std::string Counted(size_t count, std::string_view noun);

// "group\user" with control characters escaped.
std::string Who(std::u16string_view group, std::u16string_view user);
// Why a save would leave a user out.
std::string UnsavedText(UnsavedReason reason);
// "group\user: message" for a broken rule.
std::string RuleLine(const CRuleViolation& violation);
// The rules every save checks (unique descriptions, lengths), one line per violation.
std::vector<std::string> SaveRuleLines(const CUserList& users, const CUserRules& rules);

// The password policy of --policy FILE, with -pN as its minimum length; none without --policy. Says why
// when FILE cannot be read or holds a bad setting.
bool LoadPasswordPolicy(const std::string& file, int32_t minPasswordLength, CPasswordPolicy& policy);
// Why a password breaks the policy, in the built-in words.
std::string PasswordReason(const CPasswordVerdict& verdict);

// UTF-8 text of the command line or a source file as the core's text.
std::u16string FromUtf8(std::string_view text);

}  // namespace editusr
