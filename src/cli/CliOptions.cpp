/*
 * Turns an rtusers command line into CCliOptions and builds the help, both from one table of
 * command declarations. CCommandLine makes a CLI11 subcommand of each row, with options that write
 * straight into the CCliOptions it was given. ParseCliOptions first takes the days of --expiry
 * out, finds the command words wherever they stand and moves them to the front, then lets CLI11
 * parse and checks the rules that span several options. A refusal by CLI11 is reworded into one
 * line by UsageError. CliUsage builds the same command tree only to print help from it.
 */
#include "cli/CliOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "cli/RecordFields.h"
#include "platform/TerminalText.h"

namespace editusr {

namespace {

// The usage paragraphs become the descriptions of their subcommands, so one text serves both a
// command's own help and the lists of commands. The indentation and the final line break belong to
// the layout: CHelpFormatter joins paragraphs with nothing between them.
constexpr const char* kShowUsage =
    "  show FILE [--json] [--show-secrets]\n"
    "      List the groups of a users file, each with its users and every field. Passwords and\n"
    "      numeric passwords read *** unless --show-secrets is given. --json writes the form of\n"
    "      export (which import takes) with \"UsersOfNoGroup\" and \"UsersNotRead\" added.\n";

constexpr const char* kCheckUsage =
    "  check FILE [-e] [-uN] [-pN] [--descriptions LIST] [--expiry [DAYS]] [--policy FILE]\n"
    "      Check every user against the rules the editor applies when saving: unique descriptions\n"
    "      (-e), minimum lengths of names and descriptions (-uN) and of passwords (-pN), and with\n"
    "      --descriptions the descriptions already used in the HMI project (a .rtDesc file).\n"
    "      Also lists the users the editor would not write back on saving: users of no group,\n"
    "      repeated user names (the later ones) and users with an empty name.\n"
    "      With --expiry also every user whose password has expired, with DAYS also those whose\n"
    "      password expires within DAYS days, and those whose expiry cannot be read (see list),\n"
    "      for a nightly job that mails the list.\n"
    "      With --policy, every stored password and numeric password that breaks the password\n"
    "      policy of FILE, with the reason (the password itself is never shown); a policy with\n"
    "      warn = true reports them as warnings, which leave the exit status 0.\n"
    "      One line per violation; exit status 1 when there is any.\n";

constexpr const char* kConvertUsage =
    "  convert IN OUT [--encrypt | --plain]\n"
    "      Store the text of a users file encrypted or plain (the default), unchanged byte for byte.\n"
    "      OUT is replaced only when it has been written completely; a new OUT is its owner's only\n"
    "      (0600 less the umask). --encrypt and --plain exclude each other.\n";

constexpr const char* kUserAddUsage =
    "  user add FILE NAME --group G [--FIELD VALUE ...] [--password-stdin | --generate-password [--length N]\n"
    "           [--must-change]] [--numeric-password-stdin] [--policy FILE]\n"
    "      A new user of group G, as the editor makes it when you add a user and type its name,\n"
    "      then the given fields.\n";
constexpr const char* kUserSetUsage =
    "  user set FILE NAME [--group G] [--FIELD VALUE ...] [--password-stdin | --generate-password [--length N]\n"
    "           [--must-change]] [--numeric-password-stdin] [--policy FILE]\n"
    "      Change fields of a user; --group moves it to another group.\n"
    "  user set FILE --where-status S [--where-group G] [--where-match TEXT] [--group G] [--FIELD VALUE ...]\n"
    "           [--dry-run]\n"
    "      The same change to every user that matches, chosen as list chooses them (S as list's\n"
    "      --status, or all), with a count; only the fields given change. One check and one save\n"
    "      for all of them. --dry-run lists the users and writes nothing. Passwords are set one\n"
    "      user at a time.\n";
constexpr const char* kUserDeleteUsage = "  user delete FILE NAME\n";
constexpr const char* kUserRenameUsage =
    "  user rename FILE OLD NEW\n"
    "      User names are matched exactly (letter case counts).\n";

constexpr const char* kGroupAddUsage =
    "  group add FILE NAME [--FIELD VALUE ...]\n"
    "      A new group, as the editor makes it when you add a group and type its name.\n";
constexpr const char* kGroupSetUsage = "  group set FILE NAME [--FIELD VALUE ...]\n";
constexpr const char* kGroupDeleteUsage =
    "  group delete FILE NAME\n"
    "      Deletes the group and every user of it (group names matched ignoring case), as the\n"
    "      editor does.\n";
constexpr const char* kGroupRenameUsage =
    "  group rename FILE OLD NEW\n"
    "      The users of the group (matched ignoring case) move to the new name.\n";

// Shown after the help of the root, of user and group, and of each of their commands. Details
// picks it for two-word commands that do not start with audit.
constexpr const char* kEditDetails =
    "    Fields are the attributes of the users file: --Description, --Email, --Level ...; the user's\n"
    "    --Level and the group's --DefLevel take a number (-1 takes the group's level) or a level\n"
    "    name (\"User Level 3 (3)\", administrator, developer, group); --AccessLevel and\n"
    "    --DefAccLevel take the stored number, --access the access levels as numbers 1-16\n"
    "    (--access 1,2,5; --access none). Flags take true or false. Passwords are never given on\n"
    "    the command line: --password-stdin reads the password from the first line of standard\n"
    "    input, --numeric-password-stdin the numeric password from the next, and no more of it; on\n"
    "    a terminal each is asked for twice with echo off. A changed password sets TimePassword to\n"
    "    the time now, as in the editor.\n"
    "    --policy FILE checks a new password against the [PasswordPolicy] section of FILE (keys:\n"
    "    libpwquality's minlen, minclass, dcredit, ucredit, lcredit, ocredit, maxrepeat,\n"
    "    maxclassrepeat, maxsequence, usercheck, usersubstr, dictcheck, dictpath, badwords, and\n"
    "    warn = true|false): a password that breaks it is refused with the reason, or with warn =\n"
    "    true taken after a warning. A numeric password must be digits of the minimum length.\n"
    "    --generate-password sets a new password that meets the policy (-pN or --policy FILE),\n"
    "    --length N characters long, and prints it once on standard output, nowhere else;\n"
    "    --must-change sets MustChangePassword so that the user picks an own one at log-on.\n"
    "    Every edit is checked as the editor checks it (-e, -uN, -pN as in check; --descriptions\n"
    "    warns of descriptions used in the project); then the whole file is checked as a save is,\n"
    "    and written through a temporary file renamed over it. A refused edit exits with 1 and\n"
    "    leaves the file untouched. The file keeps its form unless --encrypt or --plain is given.\n"
    "    Users a save would drop (see check) stop the edit unless --drop-unsaved is given.\n";

constexpr const char* kExportUsage =
    "  export FILE [--format json|csv] [--show-secrets] [-o OUT] [--bom] [--delimiter D]\n"
    "      Every group and user with every field, to standard output or OUT (written safely).\n"
    "      Passwords and numeric passwords are left out unless --show-secrets is given: JSON has\n"
    "      \"PasswordSet\": true in place of \"Password\", CSV an empty cell and true in the\n"
    "      PasswordSet column. An OUT with secrets is its owner's only (0600 less the umask). The\n"
    "      format is taken from OUT's extension, else JSON.\n"
    "      CSV: a header line, then one line per group (Kind \"Group\") and per user (Kind \"User\"),\n"
    "      UTF-8, lines ending in CR LF, fields quoted where needed (RFC 4180). A cell that a\n"
    "      spreadsheet would take for a formula (starting with = + - @, a tab or a CR) gets a ' in\n"
    "      front, and so does a cell starting with '; import takes one leading ' away again.\n"
    "      --bom starts it with a UTF-8 byte-order mark, --delimiter semicolon or tab separates\n"
    "      its cells so. Text CSV cannot hold (half of a surrogate pair) is refused; JSON keeps it.\n";

constexpr const char* kImportUsage =
    "  import FILE SOURCE [--format json|csv] [--mode merge|replace] [--dry-run] [--exit-code]\n"
    "      SOURCE in the form export writes (\"-\" reads standard input). merge (the default) adds\n"
    "      the groups and users SOURCE has and FILE has not, and changes those both have (by\n"
    "      name, exactly); replace also deletes what SOURCE has not. Fields SOURCE leaves out keep\n"
    "      their values; new records start as in add. A masked password (PasswordSet true and no\n"
    "      value; *** in exports of earlier versions) keeps the current one.\n"
    "      Values are checked as the editing commands check them, in the form export writes\n"
    "      (levels and masks as stored numbers, flags true or false; empty where a file may leave\n"
    "      a field out). SOURCE is UTF-8 (a byte-order mark may lead) or UTF-16 with a byte-order\n"
    "      mark; without --format or a .json or .csv name its content tells JSON ({) from CSV,\n"
    "      whose delimiter (comma, semicolon, tab) its header tells; column names in any case.\n"
    "      A report is printed first: added, changed (with the fields), deleted and refused (with\n"
    "      the reason). Nothing is written when any record is refused or the whole result fails\n"
    "      the checks of a save (exit 1), nor with --dry-run, nor when nothing changes (\"No\n"
    "      changes\"). With --exit-code the status is 4 when the file changed (or would, with\n"
    "      --dry-run), 0 when not. A missing FILE is created.\n"
    "      -e, -uN, -pN, --encrypt, --plain and --drop-unsaved as for the editing commands; with\n"
    "      --policy FILE a record whose new password breaks the policy is refused with the reason.\n";

constexpr const char* kListUsage =
    "  list FILE [--status S] [--group G] [--match TEXT] [--json]\n"
    "      One line per user: group\\user and its states: locked (CannotBeChanged), disabled\n"
    "      (AccDisabled), must-change (MustChangePassword), expired (TimePassword plus ExpDaysPassw\n"
    "      days lies before now), expiring (expires within 7 days, or DAYS with expiring=DAYS) and\n"
    "      unknown (ExpDaysPassw is above 0 but TimePassword is no time, or ExpDaysPassw is no\n"
    "      number); \"-\" for none. Flags count only as exactly true. A password expires only when\n"
    "      the user's own ExpDaysPassw is above 0; the group's ExpiringDaysPassword is not used.\n"
    "      TimePassword is local time (the Z is written, not meant): year-month-dayThour:min:secZ.\n"
    "      --status S shows the users in state S (locked, disabled, expired, expiring[=DAYS],\n"
    "      must-change, unknown), --group G those of group G (ignoring case), --match TEXT those\n"
    "      whose name, description, e-mail or group holds TEXT ignoring case. --json writes an\n"
    "      array of {\"Name\", \"Group\", \"States\": [...], \"Expires\"} (Expires: when the\n"
    "      password expires, as TimePassword is written; null when it does not or cannot be told).\n";

constexpr const char* kDiffUsage =
    "  diff A B [--json]\n"
    "      Groups and users added, deleted and changed (field by field) from A to B, plain or\n"
    "      encrypted files. Passwords show as \"changed\" only. Exit status 0 when the files hold\n"
    "      the same records, 1 when they differ.\n";

constexpr const char* kAuditInitUsage =
    "  audit init FILE [--reason TEXT] [--audit-key F]\n"
    "      Start the audit journal of a users file: FILE.audit beside it, its owner's only, whose\n"
    "      entry 1 records the file's SHA-256 as it is now. From then on every command that writes\n"
    "      FILE, and the editor, appends an entry to it before replacing the file.\n";
constexpr const char* kAuditShowUsage =
    "  audit show FILE [--json] [--since T] [--user NAME]\n"
    "      The entries of FILE's journal: number, time (UTC), who saved (operating-system user and\n"
    "      host), program, command, reason and the changes, as diff words them. --since T shows\n"
    "      those from T on (2026-12-18 or 2026-12-18T05:00:00Z, UTC), --user NAME those saved by\n"
    "      the operating-system user NAME. --json writes the entries as stored, one array.\n";
constexpr const char* kAuditVerifyUsage =
    "  audit verify FILE [--audit-key F]\n"
    "      Check FILE's journal: entries numbered 1, 2, ... in order, each holding the SHA-256 of\n"
    "      the one before, each mac right under the site key (when one is given), each entry's\n"
    "      before the after of the entry before, and FILE itself the last entry's after. Names\n"
    "      the first break: an entry altered, removed, reordered or cut off, or the file changed\n"
    "      outside since entry N (by a program that keeps no journal: most likely the HMI runtime,\n"
    "      which writes the file when an operator changes a password). Exit status 0 intact,\n"
    "      1 broken, 3 the journal or the file cannot be read.\n";

constexpr const char* kAuditDetails =
    "    The journal (FILE.audit, JSON Lines) holds one entry per save of FILE: seq, time (UTC),\n"
    "    user and host, program and version, command, reason, the changes (passwords as changed\n"
    "    only), the SHA-256 of the file before and after, the SHA-256 of the entry before (prev)\n"
    "    and, with a site key, an HMAC-SHA-256 of the entry (mac). The key is the file given with\n"
    "    --audit-key, else the site key of --key-file; without either, entries have no mac.\n";

constexpr const char* kReasonHelp = "why: stored with the save's entry in the audit journal";
constexpr const char* kNoAuditHelp = "write no audit journal entry (the file keeps a journal: FILE.audit)";
constexpr const char* kAuditKeyHelp = "the site key of the audit journal's macs (else the one of --key-file)";

// This text and kWaitHelp appear in the option list of each command, while the root's help tells
// the same in kCommonOptions, laid out by hand. A change to one needs the same change in the
// other.
constexpr const char* kKeyFileHelp = "use the 96-byte site key in F for encrypted files";
constexpr const char* kWaitHelp =
    "how long to wait for a users file that another program (an edit by\n"
    "rtusers or the editor) has in use: 5 by default, 0 fails at once. An edit\n"
    "holds the file from reading it to writing it, and writes nothing when\n"
    "another program changed the file meanwhile (exit status 3).";

constexpr const char* kCommonOptions =
    "Options of every command:\n"
    "  --key-file F   use the 96-byte site key in F for encrypted files\n"
    "  --wait SECONDS how long to wait for a users file that another program (an edit by rtusers or\n"
    "                 the editor) has in use: 5 by default, 0 fails at once. An edit holds the file\n"
    "                 from reading it to writing it, and writes nothing when another program changed\n"
    "                 the file meanwhile (exit status 3).\n"
    "Options of every command that writes a users file (the editing commands, import, convert):\n"
    "  --reason TEXT  why: stored with the save's entry in the audit journal (see audit)\n"
    "  --no-audit     write no entry in the file's audit journal\n"
    "  --audit-key F  the site key of the journal's macs (else the key of --key-file)\n"
    "  A file whose journal (FILE.audit) exists gets an entry for each save, written to stable\n"
    "  storage before the file is replaced; a save whose entry cannot be written leaves the file\n"
    "  as it was (exit status 3).\n";

// Declare ends the footer of every command and command group with this, and the constructor does
// so for the root.
constexpr const char* kExitStatus =
    "Exit status: 0 success, 1 check found violations, an edit or import was refused, or diff found\n"
    "differences, 2 wrong usage, 3 a file could not be read or written, 4 import --exit-code\n"
    "changed the file.\n";

// The option sets a command takes besides --key-file, --wait and --help.
enum OptionSet : unsigned {
    // Each set is one bit, and Declare tests the bits one by one and registers the options of
    // those it finds. CLI11 throws when a name is added twice to one command, so sets that share a
    // name must not meet in a row: kUserFields and kListFilter both bring --group, kImportMode and
    // kWhere both bring --dry-run.
    kJson = 1u << 0,          // --json
    kSecrets = 1u << 1,       // --show-secrets
    kRules = 1u << 2,         // -e, -uN, -pN
    kDescriptions = 1u << 3,  // --descriptions LIST
    kForm = 1u << 4,          // --encrypt, --plain
    kDropUnsaved = 1u << 5,   // --drop-unsaved
    kUserFields = 1u << 6,    // --group G, the user's --FIELD VALUE and --access, the password lines
    kGroupFields = 1u << 7,   // the group's --FIELD VALUE and --access
    // Declare looks at this only inside the kUserFields branch. user add sets both; user set
    // leaves it out, because there --group is an optional move to another group.
    kNeedsGroup = 1u << 8,    // --group G must be given
    kFormat = 1u << 9,        // --format json|csv
    kOutput = 1u << 10,       // -o OUT
    kImportMode = 1u << 11,   // --mode merge|replace, --dry-run, --exit-code
    kCsvOutput = 1u << 12,    // --bom, --delimiter
    kListFilter = 1u << 13,   // --status, --group, --match
    kWhere = 1u << 14,        // --where-status, --where-group, --where-match, --dry-run
    kExpiry = 1u << 15,       // --expiry [DAYS]
    kReason = 1u << 16,       // --reason TEXT
    kNoAudit = 1u << 17,      // --no-audit
    kAuditKey = 1u << 18,     // --audit-key F
    kJournalFilter = 1u << 19,  // --since T, --user NAME
    kPolicy = 1u << 20,       // --policy FILE
    kGenerate = 1u << 21,     // --generate-password, --length N, --must-change
    // audit init takes kReason and kAuditKey without kNoAudit, since an init that writes no entry
    // would have nothing to do.
    kAudit = kReason | kNoAudit | kAuditKey,
    // What the editing commands and import have in common. convert takes only kForm and kAudit of
    // these, and checks no rules.
    kWrites = kRules | kForm | kDropUnsaved | kAudit,
};

// One command: its words, operands (as their help names, and as the error of a wrong count says them),
// its help paragraph and its options.
struct CommandDeclaration {
    // Must differ from row to row: DeclarationOf finds a row by this value and returns the first
    // match.
    CliCommand command;
    // One word, or two separated by a single space. Declare splits at the first space, so "user
    // add" becomes the command add under the parent user. UsageError and OptionError print the
    // words as they stand.
    const char* words;
    // Their order is the order of CCliOptions::m_files. The count matters too: CheckTextArguments
    // takes three operands of a user or group command for a rename, and CheckWhereOptions compares
    // it with the number of operands given.
    std::vector<const char*> operands;
    // Completes "expected ...", so it must name all the operands: "expected an input and an output
    // file".
    const char* operandText;
    const char* usage;
    unsigned options;
};

// Built on the first call and kept until the program ends, which is why DeclarationOf can return
// pointers into it. The rows are declared in this order, and the help lists the commands in the
// same order.
const std::vector<CommandDeclaration>& Commands() {
    static const std::vector<CommandDeclaration> commands = {
        {CliCommand::Show, "show", {"FILE"}, "one users file", kShowUsage, kJson | kSecrets},
        {CliCommand::Check,
         "check",
         {"FILE"},
         "one users file",
         kCheckUsage,
         kRules | kDescriptions | kExpiry | kPolicy},
        {CliCommand::Convert,
         "convert",
         {"IN", "OUT"},
         "an input and an output file",
         kConvertUsage,
         kForm | kAudit},
        {CliCommand::UserAdd,
         "user add",
         {"FILE", "NAME"},
         "a users file and a name",
         kUserAddUsage,
         kWrites | kDescriptions | kUserFields | kNeedsGroup | kPolicy | kGenerate},
        {CliCommand::UserSet,
         "user set",
         {"FILE", "NAME"},
         "a users file and a name",
         kUserSetUsage,
         kWrites | kDescriptions | kUserFields | kWhere | kPolicy | kGenerate},
        {CliCommand::UserDelete, "user delete", {"FILE", "NAME"}, "a users file and a name", kUserDeleteUsage, kWrites},
        {CliCommand::UserRename,
         "user rename",
         {"FILE", "OLD", "NEW"},
         "a users file, the old name and the new name",
         kUserRenameUsage,
         kWrites},
        {CliCommand::GroupAdd,
         "group add",
         {"FILE", "NAME"},
         "a users file and a name",
         kGroupAddUsage,
         kWrites | kDescriptions | kGroupFields},
        {CliCommand::GroupSet,
         "group set",
         {"FILE", "NAME"},
         "a users file and a name",
         kGroupSetUsage,
         kWrites | kDescriptions | kGroupFields},
        {CliCommand::GroupDelete,
         "group delete",
         {"FILE", "NAME"},
         "a users file and a name",
         kGroupDeleteUsage,
         kWrites},
        {CliCommand::GroupRename,
         "group rename",
         {"FILE", "OLD", "NEW"},
         "a users file, the old name and the new name",
         kGroupRenameUsage,
         kWrites},
        {CliCommand::Export,
         "export",
         {"FILE"},
         "one users file",
         kExportUsage,
         kSecrets | kFormat | kOutput | kCsvOutput},
        {CliCommand::Import,
         "import",
         {"FILE", "SOURCE"},
         "a users file and a source file",
         kImportUsage,
         kWrites | kFormat | kImportMode | kPolicy},
        {CliCommand::Diff, "diff", {"A", "B"}, "two users files", kDiffUsage, kJson},
        {CliCommand::List, "list", {"FILE"}, "one users file", kListUsage, kJson | kListFilter},
        {CliCommand::AuditInit, "audit init", {"FILE"}, "one users file", kAuditInitUsage, kReason | kAuditKey},
        {CliCommand::AuditShow, "audit show", {"FILE"}, "one users file", kAuditShowUsage, kJson | kJournalFilter},
        {CliCommand::AuditVerify, "audit verify", {"FILE"}, "one users file", kAuditVerifyUsage, kAuditKey},
    };
    return commands;
}

// Takes a whole number from 0 to 2147483647. from_chars skips no blanks and takes no plus sign, so
// " 7" and "+7" fail.
bool ParseNumber(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, which refuses "7x"; 2147483648 fails with an
    // out-of-range error; -3 parses but fails the last test. In some of these cases value has
    // already been written, so callers may use it only when the result is true.
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// A value check whose message follows the option's name ("--format takes json or csv").
CLI::Validator Takes(std::function<bool(const std::string&)> valid, const std::string& message) {
    // CLI11 takes an empty string as accepted and other text as the reason for refusal. The lambda
    // outlives this call, so it holds the test and the message by value. The empty last argument
    // is the validator's description, which CLI11 would otherwise add to the option's type in the
    // help.
    return CLI::Validator(
        [valid, message](std::string& value) {
            return valid(value) ? std::string() : message + ", not '" + TerminalBytes(value) + "'";
        },
        "");
}

// ParseNumber in the shape a validator needs: the number itself is thrown away, since CLI11
// converts the text again when it stores it.
bool IsWholeNumber(const std::string& text) {
    int32_t value = 0;
    return ParseNumber(text, value);
}

// The CSV separator a --delimiter value names (its name, or the character itself); 0 for none.
char DelimiterNamed(const std::string& name) {
    // The 0 at the end doubles as the validity test of the --delimiter option, so no separator may
    // ever be the character 0.
    if (name == "comma" || name == ",") return ',';
    if (name == "semicolon" || name == ";") return ';';
    if (name == "tab" || name == "\t") return '\t';
    return 0;
}

bool IsFieldOption(const std::string& argument) {
    // An upper-case letter after the two dashes marks a field, so --Description is one and
    // --descriptions is not. New options that are no fields must therefore start in lower case.
    // The size test keeps a bare "--" from being read at index 2. --Level=3 passes too, while
    // --access is compared whole, so callers deal with "=" first.
    return (argument.size() > 2 && argument[0] == '-' && argument[1] == '-' && argument[2] >= 'A' &&
            argument[2] <= 'Z') ||
           argument == "--access";
}

// The help: the usage line first, then what the command does, its operands, options and commands. A
// command in a list shows its usage paragraph; user and group show those of their commands.
class CHelpFormatter : public CLI::Formatter {
public:
    // CLI11 writes this label into the usage line of an app that has subcommands; the help calls
    // them commands throughout.
    CHelpFormatter() { label("SUBCOMMAND", "COMMAND"); }
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        // CLI11's own formatter puts the description before the usage line, hence this override.
        // The blank line goes in only when there is a description, as the root, user, group and
        // audit have none.
        std::string description = make_description(app);
        return make_usage(app, name) + (description.empty() ? "" : "\n" + description) + make_positionals(app) +
               make_groups(app, mode) + make_subcommands(app, mode) + "\n" + make_footer(app);
    }
    std::string make_subcommand(const CLI::App* command) const override {
        std::string text = command->get_description();
        // The command groups have no description of their own, so their text is made of their
        // children's paragraphs. The empty filter asks for all declared subcommands; called
        // without an argument, get_subcommands would return only those found in a parse, and the
        // help would come out empty.
        for (const CLI::App* child : command->get_subcommands({})) text += make_subcommand(child);
        return text;
    }
};

// The commands of rtusers as CLI11 subcommands, storing what they read into options.
class CCommandLine {
public:
    // Keeps a reference to options, which the callbacks write to during the parse, so the object
    // must outlive this one.
    explicit CCommandLine(CCliOptions& options) : m_options(options) {
        // A CLI11 subcommand copies the formatter, the option defaults and the help flag of its
        // parent at the moment it is created. These settings must therefore come before the loop
        // that declares the commands; set later, they would reach the root only.
        m_root.formatter(std::make_shared<CHelpFormatter>());
        // A repeated option is no error and its last value counts: --wait 3 --wait 9 waits 9
        // seconds. The field options differ, see Declare.
        m_root.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        m_root.set_help_flag("-h,--help", "show the help (of the command given with it)");
        m_root.add_flag("--version")->description("show the version");
        m_root.require_subcommand(1);
        m_root.footer(std::string("\nEditing commands (user, group):\n") + kEditDetails + "\n" + kCommonOptions + "\n" +
                      kExitStatus);
        for (const CommandDeclaration& declared : Commands()) Declare(declared);
        // Declare makes these parents when it meets the first row with their word, so Find would
        // return null before the loop. Their topics are there for help: no row carries them, so
        // DeclarationOf returns null for a bare user, group or audit.
        m_topics[Find("user")] = CliCommand::UserCommands;
        m_topics[Find("group")] = CliCommand::GroupCommands;
        m_topics[Find("audit")] = CliCommand::AuditCommands;
    }

    CLI::App& Root() { return m_root; }

    // The command of a subcommand, with the declaration it was made from (null for root, user, group).
    CliCommand CommandOf(const CLI::App* app) const {
        // The root is not in the map and gives None, which AppOf turns back into the root. Help
        // without a command relies on that round trip.
        auto found = m_topics.find(app);
        return found == m_topics.end() ? CliCommand::None : found->second;
    }
    const CommandDeclaration* DeclarationOf(const CLI::App* app) const {
        for (const CommandDeclaration& declared : Commands())
            if (CommandOf(app) == declared.command) return &declared;
        return nullptr;
    }
    // The reverse of CommandOf, by a search through the map. The keys are const only so that
    // lookups can start from a const app; the apps themselves belong to m_root, which is not
    // const, so the cast is allowed. A command without an app gives the root.
    CLI::App* AppOf(CliCommand command) {
        for (auto& [app, topic] : m_topics)
            if (topic == command) return const_cast<CLI::App*>(app);
        return &m_root;
    }

    // Whether the option as written (--name, -x) is one of any command that takes a value.
    bool TakesValue(const std::string& argument) const {
        // With "=" the value is part of the same argument and the next one stands for itself.
        // ParseCliOptions asks this before it knows the command: in --wait 5 show FILE the 5 must
        // not pass for a command word, in --wait=5 show FILE nothing may be skipped.
        if (argument.find('=') != std::string::npos) return false;
        if (IsFieldOption(argument)) return true;
        const CLI::Option* option = FindOption(argument);
        // A flag expects no items. FindOption stops at the first command that has the name, so a
        // name shared by several commands must take a value in all of them or in none.
        return option != nullptr && option->get_items_expected_min() > 0;
    }

    // The option as written (--name, -x, -xVALUE) in any command; null when none has it.
    const CLI::Option* FindOption(const std::string& argument) const {
        const CLI::Option* found = nullptr;
        // A std::function because the lambda calls itself for the subcommands, which a plain auto
        // lambda could not do by name.
        std::function<void(const CLI::App*)> search = [&](const CLI::App* app) {
            for (const CLI::Option* option : app->get_options()) {
                // A long name is compared whole, a short one by its single letter, so that -p6
                // finds -p.
                const bool named = argument.rfind("--", 0) == 0 ? option->check_lname(argument.substr(2))
                                                                : option->check_sname(argument.substr(1, 1));
                // The walk goes on after a hit but keeps the first one, depth first in the order
                // of the table.
                if (named && !found) found = option;
            }
            for (const CLI::App* child : app->get_subcommands({})) search(child);
        };
        // A lone "-", which import reads as standard input, and an empty argument are no options;
        // the size test also keeps substr within the text.
        if (argument.size() > 1 && argument[0] == '-') search(&m_root);
        return found;
    }

private:
    // The paragraph after the help of the commands that start with these words.
    static const char* Details(const std::string& words) {
        return words.rfind("audit", 0) == 0 ? kAuditDetails : kEditDetails;
    }

    // Looks at the first level only, where the groups and the one-word commands are. Null means
    // that no row with this word has been declared yet, which Declare uses to create a parent
    // once.
    CLI::App* Find(const std::string& word) {
        for (const CLI::App* app : m_root.get_subcommands({}))
            if (app->get_name() == word) return const_cast<CLI::App*>(app);
        return nullptr;
    }

    // Makes the subcommand of one row and binds its options to m_options. Nothing is read here;
    // the callbacks run later, while CLI11 parses.
    void Declare(const CommandDeclaration& declared) {
        const std::string words = declared.words;
        const size_t space = words.find(' ');
        CLI::App* parent = &m_root;
        if (space != std::string::npos) {
            parent = Find(words.substr(0, space));
            if (parent == nullptr) {
                parent = m_root.add_subcommand(words.substr(0, space))->group("Commands");
                // The parent itself does nothing, so exactly one of its commands must follow.
                // ParseCliOptions reports a missing one before CLI11 gets to this.
                parent->require_subcommand(1);
                parent->footer(std::string(Details(words)) + "\n" + kExitStatus);
            }
        }
        // Without a space the whole text is the name. In "user add" the space is at 4, so the name
        // starts at 5 and is add.
        CLI::App* app =
            parent->add_subcommand(words.substr(space == std::string::npos ? 0 : space + 1), declared.usage);
        app->group("Commands");
        m_topics[app] = declared.command;
        // The callbacks run after this method has returned. They capture o, which refers to the
        // caller's object, and take locals such as a field's name by value; capturing a local by
        // reference would leave it dangling.
        CCliOptions& o = m_options;
        for (const char* operand : declared.operands) {
            CLI::Option* option = app->add_option_function<std::string>(
                operand, [&o](const std::string& value) { o.m_files.push_back(value); });
            // The operand's name already says what it is, so the help shows no type after it.
            option->type_name("");
            // With --where-status the users are chosen by the conditions instead of by NAME.
            if (!(declared.options & kWhere) || operand == declared.operands.front()) option->required();
        }

        app->add_option("--key-file", o.m_keyFile, kKeyFileHelp)->type_name("F");
        // The validator refuses 1.5 or -1 before the value is stored, with "takes a whole number
        // of seconds, not '1.5'".
        app->add_option("--wait", o.m_waitSeconds, kWaitHelp)
            ->type_name("SECONDS")
            ->check(Takes(IsWholeNumber, "takes a whole number of seconds"));
        const unsigned set = declared.options;
        if (set & kJson) app->add_flag("--json", o.m_json, "write JSON");
        if (set & kSecrets)
            app->add_flag("--show-secrets", o.m_showSecrets, "show passwords and numeric passwords (else masked)");
        if (set & kRules) {
            app->add_flag("-e", o.m_checkDescriptions, "descriptions must be unique");
            app->add_option("-u", o.m_minNameLength, "minimum length of names and descriptions (-u4)")
                ->type_name("N")
                ->check(Takes(IsWholeNumber, "takes a whole number"));
            app->add_option("-p", o.m_minPasswordLength, "minimum length of passwords (-p6)")
                ->type_name("N")
                ->check(Takes(IsWholeNumber, "takes a whole number"));
        }
        if (set & kDescriptions)
            app->add_option("--descriptions", o.m_descriptionsFile, "the descriptions used in the HMI project")
                ->type_name("LIST");
        if (set & kForm) {
            // m_formGiven records that either form was asked for, which m_encrypt and m_plain each
            // tell only in part. Giving both flags is caught after the parse in ParseCliOptions.
            app->add_flag_callback(
                   "--encrypt", [&o] { o.m_encrypt = o.m_formGiven = true; }, "store encrypted")
                ->trigger_on_parse();
            app->add_flag_callback(
                   "--plain", [&o] { o.m_plain = o.m_formGiven = true; }, "store plain")
                ->trigger_on_parse();
        }
        if (set & kDropUnsaved)
            app->add_flag("--drop-unsaved", o.m_dropUnsaved, "edit even when a save drops users (see check)");
        if (set & kUserFields) {
            // A callback instead of a plain binding, because m_groupGiven has to tell an empty G
            // from no --group at all. --match, --where-group, --where-match and --user do the same
            // with flags of their own.
            CLI::Option* group = app->add_option_function<std::string>(
                "--group",
                [&o](const std::string& value) {
                    o.m_group = value;
                    o.m_groupGiven = true;
                },
                "the user's group");
            group->type_name("G");
            if (set & kNeedsGroup) group->required();
            app->add_flag("--password-stdin", o.m_passwordStdin, "read the password from the first line of input");
            app->add_flag("--numeric-password-stdin", o.m_numericPasswordStdin,
                          "read the numeric password from the next line of input");
        }
        if (set & (kUserFields | kGroupFields)) {
            // Field options keep the order they are given in.
            auto field = [&](const std::string& name, const char* value, const std::string& help) {
                app->add_option_function<std::string>(
                       "--" + name, [&o, name](const std::string& text) { o.m_fields.emplace_back(name, text); }, help)
                    ->type_name(value)
                    ->trigger_on_parse()
                    ->group("Fields");
            };
            for (const FieldOption& option : (set & kUserFields) ? UserFieldOptions() : GroupFieldOptions())
                field(option.name, option.value, "");
            // Stored in m_fields like the attributes, under the lower-case name access, which
            // IsFieldOption knows as its one exception.
            field("access", "LIST", "access levels 1-16 (1,2,5), none or all");
        }
        if (set & kFormat)
            app->add_option("--format", o.m_format, "json or csv; else by the file's extension (a source: else by its content)")
                ->type_name("json|csv")
                ->check(Takes([](const std::string& v) { return v == "json" || v == "csv"; }, "takes json or csv"));
        if (set & kOutput) app->add_option("-o,--output", o.m_output, "write to OUT")->type_name("OUT");
        if (set & kImportMode) {
            // Without --mode the callback does not run and m_replace keeps its initial value. The
            // check has run before, so anything but "replace" can only be "merge" here.
            app->add_option_function<std::string>(
                   "--mode", [&o](const std::string& mode) { o.m_replace = mode == "replace"; },
                   "merge (the default) or replace")
                ->type_name("merge|replace")
                ->check(Takes([](const std::string& v) { return v == "merge" || v == "replace"; },
                              "takes merge or replace"));
            app->add_flag("--dry-run", o.m_dryRun, "report only, write nothing");
            app->add_flag("--exit-code", o.m_exitCode,
                          "exit with 1 when the file was changed (or would be, with --dry-run), 0 when not");
        }
        if (set & kCsvOutput) {
            app->add_flag("--bom", o.m_bom, "start CSV with a UTF-8 byte-order mark (for spreadsheets that need it)");
            // CLI11 runs the check before the callback, so DelimiterNamed cannot return 0 at this
            // point and m_delimiter always gets a real separator.
            app->add_option_function<std::string>(
                   "--delimiter", [&o](const std::string& name) { o.m_delimiter = DelimiterNamed(name); },
                   "the CSV cell separator: comma (the default), semicolon or tab")
                ->type_name("comma|semicolon|tab")
                ->check(Takes([](const std::string& v) { return DelimiterNamed(v) != 0; },
                              "takes comma, semicolon or tab"));
        }
        // Tries the value with ParseStatusOption and drops the filter and days it gives; the
        // option itself stores only the text. "all" is taken by --where-status and refused by
        // --status.
        const auto statusCheck = [](bool allowAll) {
            return Takes(
                [allowAll](const std::string& v) {
                    StatusFilter filter;
                    int days = 0;
                    return ParseStatusOption(v, allowAll, filter, days);
                },
                std::string("takes ") + (allowAll ? "all, " : "") +
                    "locked, disabled, expired, expiring[=DAYS], must-change or unknown");
        };
        if (set & kListFilter) {
            app->add_option("--status", o.m_status, "only the users in this state")
                ->type_name("S")
                ->check(statusCheck(false));
            app->add_option_function<std::string>(
                   "--group",
                   [&o](const std::string& value) {
                       o.m_group = value;
                       o.m_groupGiven = true;
                   },
                   "only the users of group G (ignoring case)")
                ->type_name("G");
            app->add_option_function<std::string>(
                   "--match",
                   [&o](const std::string& value) {
                       o.m_match = value;
                       o.m_matchGiven = true;
                   },
                   "only the users whose name, description, e-mail or group holds TEXT (ignoring case)")
                ->type_name("TEXT");
        }
        if (set & kWhere) {
            app->add_option("--where-status", o.m_whereStatus, "change every user in this state (all: any)")
                ->type_name("S")
                ->check(statusCheck(true));
            app->add_option_function<std::string>(
                   "--where-group",
                   [&o](const std::string& value) {
                       o.m_whereGroup = value;
                       o.m_whereGroupGiven = true;
                   },
                   "only the users of group G (ignoring case)")
                ->type_name("G");
            app->add_option_function<std::string>(
                   "--where-match",
                   [&o](const std::string& value) {
                       o.m_whereMatch = value;
                       o.m_whereMatchGiven = true;
                   },
                   "only the users whose name, description, e-mail or group holds TEXT")
                ->type_name("TEXT");
            app->add_flag("--dry-run", o.m_dryRun, "list the users that would change, write nothing");
        }
        if (set & kPolicy)
            app->add_option("--policy", o.m_policyFile, "check passwords against the [PasswordPolicy] of FILE")
                ->type_name("FILE");
        if (set & kGenerate) {
            app->add_flag("--generate-password", o.m_generatePassword,
                          "set a new password that meets the policy and print it once");
            app->add_option("--length", o.m_generateLength,
                            "the generated password's length (the policy's minimum, at least 12)")
                ->type_name("N")
                ->check(Takes(IsWholeNumber, "takes a whole number"));
            app->add_flag("--must-change", o.m_mustChange,
                          "with --generate-password: the user must change it at the next log-on");
        }
        // A plain flag to CLI11. ParseCliOptions has already removed the number that followed it
        // and puts it into m_expiryDays after the parse.
        if (set & kExpiry)
            app->add_flag("--expiry", o.m_expiry,
                          "also report expired passwords; with DAYS (--expiry 7) those expiring within DAYS days");
        if (set & kReason)
            app->add_option_function<std::string>(
                   "--reason",
                   [&o](const std::string& value) { o.m_reason = value; }, kReasonHelp)
                ->type_name("TEXT");
        if (set & kNoAudit) app->add_flag("--no-audit", o.m_noAudit, kNoAuditHelp);
        if (set & kAuditKey) app->add_option("--audit-key", o.m_auditKeyFile, kAuditKeyHelp)->type_name("F");
        if (set & kJournalFilter) {
            app->add_option("--since", o.m_since, "only the entries from time T on (UTC)")->type_name("T");
            app->add_option_function<std::string>(
                   "--user",
                   [&o](const std::string& value) {
                       o.m_auditUser = value;
                       o.m_auditUserGiven = true;
                   },
                   "only the entries saved by the operating-system user NAME")
                ->type_name("NAME");
        }
        // A subcommand starts with a copy of its parent's footer, so this sets its own in any
        // case. One-word commands get the exit status only; those under user, group or audit also
        // get the details of their family.
        app->footer(parent != &m_root ? std::string(Details(words)) + "\n" + kExitStatus : std::string(kExitStatus));
    }

    // The caller's object; both the bound options and the callbacks write to it.
    CCliOptions& m_options;
    CLI::App m_root{"", "rtusers"};
    // The keys point at apps that m_root owns, so they stay valid exactly as long as m_root does.
    // Holds the command of every subcommand and of the three groups, but not the root.
    std::map<const CLI::App*, CliCommand> m_topics;
};

// The message of an option the command has not: not UTF-8, a field the record has not, an option of
// another command, or one of none.
std::string OptionError(const CCommandLine& line, const CommandDeclaration& declared, const std::string& argument) {
    // Tested first, because the messages below repeat parts of the argument as text.
    if (const std::string fault = Utf8Fault(argument); !fault.empty())
        return "the option '" + TerminalBytes(argument) + "' is no valid UTF-8: " + fault;
    const std::string option = argument.substr(0, argument.find('='));
    if (IsFieldOption(option)) {
        std::string error;
        // Only the name matters here. It goes through the same parser that the editing commands'
        // fields do, with an empty value, and the parser's refusal becomes the message. If the
        // parser takes it, the general messages below decide.
        const std::vector<std::pair<std::string, std::string>> field = {{option.substr(2), ""}};
        if (declared.options & kUserFields) {
            UserChanges changes;
            if (!ParseUserChanges(field, changes, error)) return error;
        } else if (declared.options & kGroupFields) {
            GroupChanges changes;
            if (!ParseGroupChanges(field, changes, error)) return error;
        } else {
            return std::string("field options do not apply to ") + declared.words;
        }
    }
    // The name matched a declared option, so it can be printed as it is. A short option is cut to
    // its letter: -u4 given to list reads "option -u does not apply to list".
    if (line.FindOption(option) != nullptr)
        return "option " + (option.rfind("--", 0) == 0 ? option : option.substr(0, 2)) + " does not apply to " +
               declared.words;
    return "unknown option '" + TerminalBytes(argument) + "'";
}

// The one-line message of a command line CLI11 refused.
std::string UsageError(const CCommandLine& line, const CLI::App& app, const CommandDeclaration& declared,
                       const CLI::ParseError& failure) {
    // What the command was not given for: an option, or operands beyond its own.
    bool operandsOnly = false;
    bool extraOperands = false;
    // Looked at before the kind of failure, because CLI11 checks required options before
    // leftovers: show --foo fails as a missing FILE, though the useful message is the one about
    // --foo. After "--" everything is an operand, even with a dash in front, and so is a lone "-".
    for (const std::string& argument : app.remaining()) {
        if (argument == "--" && !operandsOnly) {
            operandsOnly = true;
        } else if (!operandsOnly && argument.size() > 1 && argument[0] == '-') {
            return OptionError(line, declared, argument);
        } else {
            extraOperands = true;
        }
    }
    const std::string text = failure.what();
    // CLI11 starts the messages handled below with the option's name and ": ". Without that
    // separator find returns npos, name becomes the whole text, and the size test further down
    // then leaves the text as it is.
    const std::string name = text.substr(0, text.find(": "));
    if (extraOperands) return std::string("expected ") + declared.operandText;
    if (dynamic_cast<const CLI::RequiredError*>(&failure)) {
        // The first missing one in declaration order is named. Operands are declared before
        // options, so they are reported first: convert a.xml gives "expected an input and an
        // output file", while user add a.xml Ann gives "user add needs --group G".
        for (const CLI::Option* option : app.get_options())
            if (option->get_required() && option->count() == 0)
                return option->get_positional() ? std::string("expected ") + declared.operandText
                                                : std::string(declared.words) + " needs " + option->get_name() + " " +
                                                      option->get_type_name();
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&failure)) return name + " needs a value";
    // Drops the colon so that the validator's message follows the name: "--format: takes json or
    // csv, not 'xml'" becomes "--format takes json or csv, not 'xml'". The 2 is the length of ":
    // ".
    if (dynamic_cast<const CLI::ValidationError*>(&failure) && name.size() < text.size())
        return name + " " + text.substr(name.size() + 2);
    return text;
}

// The arguments that are text (names, group names, field options and their values) must be UTF-8;
// paths go to the system as the bytes they are. False with a message naming the argument.
bool CheckTextArguments(const CCliOptions& options, const CommandDeclaration& declared, std::string& error) {
    // True when the text is valid; otherwise sets error and lets the callers below stop at the
    // first bad argument.
    auto check = [&](const std::string& text, const std::string& what) {
        const std::string fault = Utf8Fault(text);
        if (fault.empty()) return true;
        error = what + " '" + TerminalBytes(text) + "' is no valid UTF-8: " + fault;
        return false;
    };
    const std::string words = declared.words;
    const std::string record = words.substr(0, words.find(' '));
    // Only user and group commands have names after the file; the second operand of convert,
    // import and diff is a path and is left alone. The size test covers user set with
    // --where-status, which has no NAME.
    if ((record == "user" || record == "group") && options.m_files.size() > 1) {
        // Three operands are FILE OLD NEW. They are all required, so m_files[2] exists once CLI11
        // has accepted the line.
        const bool rename = declared.operands.size() == 3;
        if (!check(options.m_files[1], rename ? "the old " + record + " name" : "the " + record + " name"))
            return false;
        if (rename && !check(options.m_files[2], "the new " + record + " name")) return false;
    }
    if (options.m_groupGiven && !check(options.m_group, "the group name of --group")) return false;
    if (options.m_whereGroupGiven && !check(options.m_whereGroup, "the group name of --where-group")) return false;
    if (options.m_matchGiven && !check(options.m_match, "the text of --match")) return false;
    if (options.m_whereMatchGiven && !check(options.m_whereMatch, "the text of --where-match")) return false;
    // Needs no "given" flag: when --reason is absent the text is empty, and an empty text is valid
    // UTF-8.
    if (!check(options.m_reason, "the text of --reason")) return false;
    if (options.m_auditUserGiven && !check(options.m_auditUser, "the name of --user")) return false;
    for (const auto& [name, value] : options.m_fields)
        if (!check("--" + name, "the option") || !check(value, "the value of --" + name)) return false;
    return true;
}

// user set chooses its users by NAME or by --where-status, never both; the other conditions and --dry-run
// go with --where-status, and passwords are never set for many users at once.
bool CheckWhereOptions(const CCliOptions& options, const CommandDeclaration& declared, std::string& error) {
    // Only user set has this option set; other commands pass unchecked.
    if (!(declared.options & kWhere)) return true;
    if (options.Bulk()) {
        // m_files holds FILE first, so a second entry is a NAME.
        if (options.m_files.size() > 1) {
            error = "give a NAME or --where-status, not both";
            return false;
        }
        if (options.m_passwordStdin || options.m_numericPasswordStdin || options.m_generatePassword) {
            error = std::string("passwords are set one user at a time: ") +
                    (options.m_generatePassword ? "--generate-password" : "--password-stdin") +
                    " does not go with --where-status";
            return false;
        }
        return true;
    }
    // Declare leaves NAME optional for this command, so CLI11 accepts the line without it and the
    // count is checked here. user set a.xml --Level 3 gives "expected a users file and a name (or
    // --where-status S)".
    if (options.m_files.size() < declared.operands.size()) {
        error = std::string("expected ") + declared.operandText + " (or --where-status S)";
        return false;
    }
    if (options.m_whereGroupGiven || options.m_whereMatchGiven || options.m_dryRun) {
        // Names one of the options actually given: --dry-run first, then --where-group, and
        // --where-match when it is neither of these.
        error = std::string(options.m_dryRun            ? "--dry-run"
                            : options.m_whereGroupGiven ? "--where-group"
                                                        : "--where-match") +
                " goes with --where-status";
        return false;
    }
    return true;
}

// A generated password replaces a typed one; --length and --must-change go with it.
bool CheckGenerateOptions(const CCliOptions& options, std::string& error) {
    if (options.m_generatePassword && options.m_passwordStdin) {
        error = "--generate-password and --password-stdin exclude each other: give one";
        return false;
    }
    // A length of 0 stands for no --length. When both options are given without
    // --generate-password, the message names --must-change.
    if (!options.m_generatePassword && (options.m_generateLength != 0 || options.m_mustChange)) {
        error = std::string(options.m_mustChange ? "--must-change" : "--length") + " goes with --generate-password";
        return false;
    }
    return true;
}

// "add, set, delete or rename"
std::string CommandWords(const CLI::App& app) {
    std::string text;
    // The names come in the order of the table, with " or " before the last and commas between the
    // others; for audit that is "init, show or verify".
    const auto commands = app.get_subcommands({});
    for (size_t i = 0; i < commands.size(); ++i)
        text += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i]->get_name();
    return text;
}

}  // namespace

// Also called by the checks of --status and --where-status. days is set to the default before
// anything else, and filter may be set even when the result is false, as for a refused "all", so
// callers may use both only on true.
bool ParseStatusOption(const std::string& text, bool allowAll, StatusFilter& filter, int& days) {
    days = kDefaultExpiringDays;
    static const std::pair<const char*, StatusFilter> kNames[] = {{"locked", StatusFilter::Locked},
                                                                  {"disabled", StatusFilter::Disabled},
                                                                  {"expired", StatusFilter::Expired},
                                                                  {"expiring", StatusFilter::Expiring},
                                                                  {"must-change", StatusFilter::MustChange},
                                                                  {"unknown", StatusFilter::Unknown},
                                                                  {"all", StatusFilter::All}};
    for (const auto& [name, value] : kNames)
        if (text == name) {
            // Names must match exactly, letter case included. A bare "expiring" ends here with the
            // default number of days.
            filter = value;
            return value != StatusFilter::All || allowAll;
        }
    const std::string prefix = "expiring=";
    int32_t given = 0;
    // "expiring=30" gives 30 days and "expiring=0" is accepted; "expiring=", "expiring=-1" and
    // "expiring=7x" fail in ParseNumber. Any other word ends here too.
    if (text.rfind(prefix, 0) != 0 || !ParseNumber(text.substr(prefix.size()), given)) return false;
    filter = StatusFilter::Expiring;
    days = given;
    return true;
}

std::string CliUsage(CliCommand command) {
    // The command line needs an object to bind to; nothing is parsed, so it stays as it was made.
    CCliOptions unused;
    CCommandLine line(unused);
    CLI::App* app = line.AppOf(command);
    std::string path;
    // Collects the names above the command from the inside out: for user add first "user", then
    // "rtusers user". CLI11 adds the command's own name to that, which makes the usage line start
    // with "rtusers user add". For the root the path stays empty and its own name is used.
    for (const CLI::App* parent = app->get_parent(); parent != nullptr; parent = parent->get_parent())
        path = parent->get_name() + (path.empty() ? "" : " " + path);
    return app->help(path);
}

// On false error holds one line for the user and options may be partly filled, so it must not be
// used. Help and Version return true early, before the rest of the line is checked.
bool ParseCliOptions(const std::vector<std::string>& given, CCliOptions& options, std::string& error) {
    options = CCliOptions();
    // Kept as typed, before the changes below, because MakeAuditSettings builds the journal's
    // command text from it.
    options.m_arguments = given;
    CCommandLine line(options);
    // check --expiry takes DAYS when a whole number follows it (--expiry 7 or --expiry=7): the option
    // itself is a flag, so that a FILE after it is never taken for its value.
    std::vector<std::string> arguments;
    std::optional<int32_t> expiryDays;
    for (size_t i = 0; i < given.size(); ++i) {
        int32_t days = 0;
        // Everything from "--" on is operands and is copied untouched, so a file may even be
        // called --expiry=7.
        if (given[i] == "--") {
            arguments.insert(arguments.end(), given.begin() + static_cast<std::ptrdiff_t>(i), given.end());
            break;
        }
        // check --expiry 7 a.xml becomes check --expiry a.xml with 7 days; the i++ below steps
        // over the number. A file whose name is a whole number must therefore stand before
        // --expiry or after "--".
        if (given[i] == "--expiry" && i + 1 < given.size() && ParseNumber(given[i + 1], days)) {
            expiryDays = days;
            arguments.push_back(given[i++]);
        } else if (given[i].rfind("--expiry=", 0) == 0) {
            // 9 is the length of "--expiry=". An empty value is refused as well, since ParseNumber
            // takes no empty text.
            if (!ParseNumber(given[i].substr(9), days)) {
                error = "--expiry takes a whole number of days, not '" + TerminalBytes(given[i].substr(9)) + "'";
                return false;
            }
            expiryDays = days;
            arguments.push_back("--expiry");
        } else {
            arguments.push_back(given[i]);
        }
    }

    // The command words are the first words that are neither options nor their values; CLI11 reads
    // them first, as the options may come before them.
    std::vector<size_t> words;
    bool help = false;
    bool operandsOnly = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (operandsOnly || argument.size() < 2 || argument[0] != '-') {
            // The position is kept, not the text, so that a later operand spelled like a command
            // word, such as a user called add, is not mistaken for it when the arguments are
            // reordered.
            words.push_back(i);
        } else if (argument == "--") {
            operandsOnly = true;
        } else if (argument == "--help" || argument == "-h") {
            // Only noted here, as the topic is known once the command words have been found.
            // --version needs no topic and returns at once.
            help = true;
        } else if (argument == "--version") {
            options.m_command = CliCommand::Version;
            return true;
        } else if (line.TakesValue(argument)) {
            // Steps over the option's value, which could otherwise pass for a command word or an
            // operand.
            ++i;
        }
    }
    CLI::App* app = &line.Root();
    size_t commandWords = 0;
    // Goes down one level for each word that names a subcommand of the current app and stops at
    // the first that does not, which is an operand or a mistake. For user add a.xml Ann it ends at
    // add with commandWords 2.
    while (commandWords < words.size()) {
        const std::string& word = arguments[words[commandWords]];
        const auto next = app->get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; });
        if (next.empty()) break;
        app = const_cast<CLI::App*>(next.front());
        ++commandWords;
    }
    // Comes before the errors below, so that --help works with no command, with an unfinished one
    // such as user, and with operands left out.
    if (help) {
        options.m_command = CliCommand::Help;
        options.m_helpTopic = line.CommandOf(app);
        return true;
    }
    if (app == &line.Root()) {
        error = words.empty() ? "no command given" : "unknown command '" + TerminalBytes(arguments[words[0]]) + "'";
        return false;
    }
    // The words stopped at user, group or audit. DeclarationOf returns null for these, so this
    // return has to stand before the dereference below.
    if (!app->get_subcommands({}).empty()) {
        error = commandWords < words.size()
                    ? "unknown command '" + app->get_name() + " " + TerminalBytes(arguments[words[commandWords]]) +
                          "': " + CommandWords(*app)
                    : "'" + app->get_name() + "' needs " + CommandWords(*app);
        return false;
    }
    // Not null: the root and the groups have been ruled out, and each remaining app was made from
    // a row whose command it carries.
    const CommandDeclaration& declared = *line.DeclarationOf(app);
    options.m_command = declared.command;

    // CLI11 takes the arguments last first.
    std::vector<std::string> ordered;
    // The options belong to the subcommands and the root would not know them, so the command words
    // must lead. --wait 9 show a.xml becomes show --wait 9 a.xml; the rest keeps its order, which
    // also keeps each value behind its option.
    for (size_t i = 0; i < commandWords; ++i) ordered.push_back(arguments[words[i]]);
    for (size_t i = 0; i < arguments.size(); ++i)
        if (std::find(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(commandWords), i) ==
            words.begin() + static_cast<std::ptrdiff_t>(commandWords))
            ordered.push_back(arguments[i]);
    std::reverse(ordered.begin(), ordered.end());
    try {
        // Fills options through the bindings that Declare made. The checks that follow compare
        // several options with each other, so they can run only after this.
        line.Root().parse(ordered);
    } catch (const CLI::ParseError& failure) {
        error = UsageError(line, *app, declared, failure);
        return false;
    }
    if (options.m_encrypt && options.m_plain) {
        error = "--encrypt and --plain exclude each other: give one";
        return false;
    }
    if (!CheckWhereOptions(options, declared, error)) return false;
    if (!CheckGenerateOptions(options, error)) return false;
    if (expiryDays) {
        // Days were taken out above, yet CLI11 did not read --expiry as the flag. This happens
        // when it stands where another option's value belongs, as in check a.xml --policy --expiry
        // 7.
        if (!options.m_expiry) {
            error = "DAYS follows --expiry";
            return false;
        }
        options.m_expiryDays = *expiryDays;
    }
    return CheckTextArguments(options, declared, error);
}

}  // namespace editusr
