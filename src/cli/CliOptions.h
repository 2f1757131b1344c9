#pragma once
// The command line of rtusers: a command (one word, or two for the editing commands), its files and
// options, in any order. Each command declares its operands and options once, as a CLI11 subcommand.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "usersfile/AuditedSave.h"
#include "usersfile/UserFilter.h"

namespace editusr {

enum class CliCommand {
    None,
    Help,
    Version,
    Show,
    Check,
    Convert,
    UserAdd,
    UserSet,
    UserDelete,
    UserRename,
    GroupAdd,
    GroupSet,
    GroupDelete,
    GroupRename,
    Export,
    Import,
    Diff,
    List,
    AuditInit,
    AuditShow,
    AuditVerify,
    UserCommands,   // as a help topic only: the user commands together
    GroupCommands,  // as a help topic only: the group commands together
    AuditCommands,  // as a help topic only: the audit commands together
};

struct CCliOptions {
    CliCommand m_command = CliCommand::None;
    CliCommand m_helpTopic = CliCommand::None;  // with Help: the command whose help is asked for
    std::vector<std::string> m_files;           // the operands after the command words
    bool m_json = false;
    bool m_showSecrets = false;
    bool m_checkDescriptions = false;  // -e
    int32_t m_minNameLength = 0;       // -uN
    int32_t m_minPasswordLength = 0;   // -pN
    std::string m_descriptionsFile;    // --descriptions LIST
    bool m_encrypt = false;            // --encrypt
    bool m_plain = false;              // --plain
    bool m_formGiven = false;          // --encrypt or --plain was given (never both)
    std::string m_keyFile;             // --key-file F
    int32_t m_waitSeconds = 5;         // --wait SECONDS: for another program's lock on a users file

    // Editing commands.
    std::vector<std::pair<std::string, std::string>> m_fields;  // --Field VALUE and --access LIST, in order
    std::string m_group;                                        // --group G
    bool m_groupGiven = false;
    bool m_passwordStdin = false;         // --password-stdin
    bool m_numericPasswordStdin = false;  // --numeric-password-stdin
    bool m_dropUnsaved = false;           // --drop-unsaved

    // The password policy (check, user add/set, import) and the generator (user add/set).
    std::string m_policyFile;         // --policy FILE
    bool m_generatePassword = false;  // --generate-password
    int32_t m_generateLength = 0;     // --length N; 0: the policy's minimum, at least 12
    bool m_mustChange = false;        // --must-change

    // Export, import.
    std::string m_format;     // --format json|csv; empty: by the file's extension
    std::string m_output;     // -o OUT
    bool m_replace = false;   // --mode replace (merge otherwise)
    bool m_dryRun = false;    // --dry-run
    bool m_exitCode = false;  // --exit-code: import exits with 1 when it changed the file (or would)
    bool m_bom = false;       // --bom: a CSV export starts with a UTF-8 byte-order mark
    char m_delimiter = ',';   // --delimiter: the cell separator of a CSV export

    // list: which users (--group G above is the group they belong to).
    std::string m_status;  // --status S: locked, disabled, expired, expiring[=DAYS], must-change, unknown
    std::string m_match;   // --match TEXT
    bool m_matchGiven = false;
    // user set over every matching user (--dry-run above lists them).
    std::string m_whereStatus;  // --where-status S: as --status, or all
    std::string m_whereGroup;   // --where-group G
    std::string m_whereMatch;   // --where-match TEXT
    bool m_whereGroupGiven = false, m_whereMatchGiven = false;
    bool Bulk() const { return !m_whereStatus.empty(); }
    // check --expiry [DAYS].
    bool m_expiry = false;
    int32_t m_expiryDays = 0;

    // The audit journal of the commands that write a users file, and the audit commands.
    std::vector<std::string> m_arguments;  // the command line as given, after the program name
    std::string m_reason;                  // --reason TEXT
    bool m_noAudit = false;                // --no-audit
    std::string m_auditKeyFile;            // --audit-key F
    std::string m_since;                   // audit show --since T
    std::string m_auditUser;               // audit show --user NAME
    bool m_auditUserGiven = false;
    // How a save keeps the journal: made from the options above (and the key files) before the command runs.
    CAuditSettings m_audit;
};

// A --status or --where-status value read: the state asked for, with the days of expiring=DAYS (7 when
// not given). False when it is none of them; "all" only where allowAll.
bool ParseStatusOption(const std::string& text, bool allowAll, StatusFilter& filter, int& days);

// Parses the arguments after the program name. False with a message in error when they do not fit
// the command: an unknown option, an option of another command, a missing value or the wrong number of
// files.
bool ParseCliOptions(const std::vector<std::string>& arguments, CCliOptions& options, std::string& error);

// The help of one command, made from its declaration; the whole usage for None.
std::string CliUsage(CliCommand command);

}  // namespace editusr
