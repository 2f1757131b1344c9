#pragma once
// The commands of rtusers. Each takes the parsed command line and returns the exit status; output goes
// to standard output, messages to standard error.

#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/LineInput.h"
#include "usersfile/PasswordPolicy.h"

namespace editusr {

// The whole program after its name: parses the arguments and runs the command. Passwords asked for
// with --password-stdin and an import source "-" are read from the input descriptor.
int RunRtUsers(const std::vector<std::string>& arguments, int input);

// show, check, convert.
int ShowCommand(const CCliOptions& options);
int CheckCommand(const CCliOptions& options);
int ConvertCommand(const CCliOptions& options);
// user add|set|delete|rename, group add|set|delete|rename.
int EditCommand(const CCliOptions& options, CLineInput& input);
// export, import.
int ExportCommand(const CCliOptions& options);
int ImportCommand(const CCliOptions& options, CLineInput& input);
// diff.
int DiffCommand(const CCliOptions& options);
// list.
int ListCommand(const CCliOptions& options);
// audit init|show|verify.
int AuditInitCommand(const CCliOptions& options);
int AuditShowCommand(const CCliOptions& options);
int AuditVerifyCommand(const CCliOptions& options);
// Fills in options.m_audit, how saves keep the audit journal: off with --no-audit, the command line as
// given, the reason and the key (--audit-key, else --key-file). False, reported, when a key file cannot be read.
bool MakeAuditSettings(CCliOptions& options);

// check --expiry: a line for each user whose password has expired, expires within expiringDays days (0:
// none) or whose expiry cannot be told, at the time now.
std::vector<std::string> ExpiryLines(const CUserList& users, int expiringDays);
// check --policy: a line for each user whose password or numeric password breaks the policy, with the
// reason (never the password); a password shorter than -p is left to the length rule.
std::vector<std::string> PolicyLines(const CUserList& users, const CPasswordPolicy& policy, int32_t minPasswordLength);
// Whether a group of the name, ignoring case, is stored.
bool HasGroupIgnoringCase(const CUserGroupList& groups, std::u16string_view name);

}  // namespace editusr
