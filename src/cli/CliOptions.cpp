#include "cli/CliOptions.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "cli/TerminalText.h"

namespace editusr {

namespace {

constexpr const char* kShowUsage =
    "  show FILE [--json] [--show-secrets]\n"
    "      List the groups of a users file, each with its users and every field. Passwords and\n"
    "      numeric passwords read *** unless --show-secrets is given.\n";

constexpr const char* kCheckUsage =
    "  check FILE [-e] [-uN] [-pN] [--descriptions LIST]\n"
    "      Check every user against the rules the editor applies when saving: unique descriptions\n"
    "      (-e), minimum lengths of names and descriptions (-uN) and of passwords (-pN), and with\n"
    "      --descriptions the descriptions already used in the HMI project (a .rtDesc file).\n"
    "      Also lists the users the editor would not write back on saving: users of no group,\n"
    "      repeated user names (the later ones) and users with an empty name.\n"
    "      One line per violation; exit status 1 when there is any.\n";

constexpr const char* kConvertUsage =
    "  convert IN OUT [--encrypt | --plain]\n"
    "      Store the text of a users file encrypted or plain (the default), unchanged byte for byte.\n"
    "      OUT is replaced only when it has been written completely; a new OUT gets the permissions\n"
    "      of IN.\n";

constexpr const char* kUserUsage =
    "  user add FILE NAME --group G [--FIELD VALUE ...] [--password-stdin] [--numeric-password-stdin]\n"
    "      A new user of group G, as the editor makes it when you add a user and type its name,\n"
    "      then the given fields.\n"
    "  user set FILE NAME [--group G] [--FIELD VALUE ...] [--password-stdin] [--numeric-password-stdin]\n"
    "      Change fields of a user; --group moves it to another group.\n"
    "  user delete FILE NAME\n"
    "  user rename FILE OLD NEW\n"
    "      User names are matched exactly (letter case counts).\n";

constexpr const char* kGroupUsage =
    "  group add FILE NAME [--FIELD VALUE ...]\n"
    "      A new group, as the editor makes it when you add a group and type its name.\n"
    "  group set FILE NAME [--FIELD VALUE ...]\n"
    "  group delete FILE NAME\n"
    "      Deletes the group and every user of it (group names matched ignoring case), as the\n"
    "      editor does.\n"
    "  group rename FILE OLD NEW\n"
    "      The users of the group (matched ignoring case) move to the new name.\n";

constexpr const char* kEditDetails =
    "    Fields are the attributes of the users file: --Description, --Email, --Level ...; the user's\n"
    "    --Level and the group's --DefLevel take a number (-1 takes the group's level) or a level\n"
    "    name (\"User Level 3 (3)\", administrator, developer, group); --AccessLevel and\n"
    "    --DefAccLevel take the stored number, --access the access levels as numbers 1-16\n"
    "    (--access 1,2,5; --access none). Flags take true or false. Passwords are never given on\n"
    "    the command line: --password-stdin reads the password from the first line of standard\n"
    "    input, --numeric-password-stdin the numeric password from the next. A changed password\n"
    "    sets TimePassword to the time now, as in the editor.\n"
    "    Every edit is checked as the editor checks it (-e, -uN, -pN as in check; --descriptions\n"
    "    warns of descriptions used in the project); then the whole file is checked as a save is,\n"
    "    and written through a temporary file renamed over it. A refused edit exits with 1 and\n"
    "    leaves the file untouched. The file keeps its form unless --encrypt or --plain is given.\n"
    "    Users a save would drop (see check) stop the edit unless --drop-unsaved is given.\n";

constexpr const char* kExportUsage =
    "  export FILE [--format json|csv] [--show-secrets] [-o OUT]\n"
    "      Every group and user with every field, to standard output or OUT (written safely).\n"
    "      Passwords and numeric passwords read *** unless --show-secrets is given. The format is\n"
    "      taken from OUT's extension, else JSON.\n"
    "      CSV: a header line, then one line per group (Kind \"Group\") and per user (Kind \"User\"),\n"
    "      UTF-8, lines ending in CR LF, fields quoted where needed (RFC 4180). A cell that a\n"
    "      spreadsheet would take for a formula (starting with = + - @, a tab or a CR) gets a ' in\n"
    "      front, and so does a cell starting with '; import takes one leading ' away again.\n";

constexpr const char* kImportUsage =
    "  import FILE SOURCE [--format json|csv] [--mode merge|replace] [--dry-run]\n"
    "      SOURCE in the form export writes (\"-\" reads standard input). merge (the default) adds\n"
    "      the groups and users SOURCE has and FILE has not, and changes those both have (by\n"
    "      name, exactly); replace also deletes what SOURCE has not. Fields SOURCE leaves out keep\n"
    "      their values; new records start as in add. A password *** keeps the current one.\n"
    "      Values are checked as the editing commands check them, in the form export writes\n"
    "      (levels and masks as stored numbers, flags true or false; empty where a file may leave\n"
    "      a field out), and SOURCE must be UTF-8.\n"
    "      A report is printed first: added, changed (with the fields), deleted and refused (with\n"
    "      the reason). Nothing is written when any record is refused or the whole result fails\n"
    "      the checks of a save (exit 1), nor with --dry-run. A missing FILE is created.\n"
    "      -e, -uN, -pN, --encrypt, --plain and --drop-unsaved as for the editing commands.\n";

constexpr const char* kDiffUsage =
    "  diff A B [--json]\n"
    "      Groups and users added, deleted and changed (field by field) from A to B, plain or\n"
    "      encrypted files. Passwords show as \"changed\" only. Exit status 0 when the files hold\n"
    "      the same records, 1 when they differ.\n";

constexpr const char* kCommonOptions =
    "\n"
    "Options of every command:\n"
    "  --key-file F   use the 96-byte site key in F for encrypted files\n"
    "  --wait SECONDS how long to wait for a users file that another program (an edit by rtusers or\n"
    "                 the editor) has in use: 5 by default, 0 fails at once. An edit holds the file\n"
    "                 from reading it to writing it, and writes nothing when another program changed\n"
    "                 the file meanwhile (exit status 3).\n"
    "  --help         show the help (of the command given with it)\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 success, 1 check found violations, an edit or import was refused, or diff found\n"
    "differences, 2 wrong usage, 3 a file could not be read or written.\n";

bool ParseNumber(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool IsFieldOption(const std::string& argument) {
    return argument.size() > 2 && argument[0] == '-' && argument[1] == '-' && argument[2] >= 'A' && argument[2] <= 'Z';
}

constexpr std::initializer_list<CliCommand> kEditCommands = {
    CliCommand::UserAdd,  CliCommand::UserSet,  CliCommand::UserDelete,  CliCommand::UserRename,
    CliCommand::GroupAdd, CliCommand::GroupSet, CliCommand::GroupDelete, CliCommand::GroupRename};

bool IsEdit(CliCommand command) {
    return std::find(kEditCommands.begin(), kEditCommands.end(), command) != kEditCommands.end();
}

bool SetsFields(CliCommand command) {
    return command == CliCommand::UserAdd || command == CliCommand::UserSet || command == CliCommand::GroupAdd ||
           command == CliCommand::GroupSet;
}

// Whether an option (as written, -u4 as -u) belongs to the command.
bool Applies(const std::string& option, CliCommand command) {
    const bool edit = IsEdit(command);
    const bool writes = edit || command == CliCommand::Import;
    const bool userFields = command == CliCommand::UserAdd || command == CliCommand::UserSet;
    if (option == "--key-file" || option == "--wait") return true;
    if (option == "--json") return command == CliCommand::Show || command == CliCommand::Diff;
    if (option == "--show-secrets") return command == CliCommand::Show || command == CliCommand::Export;
    if (option == "-e" || option == "-u" || option == "-p") return command == CliCommand::Check || writes;
    if (option == "--descriptions") return command == CliCommand::Check || SetsFields(command);
    if (option == "--encrypt" || option == "--plain") return command == CliCommand::Convert || writes;
    if (option == "--drop-unsaved") return writes;
    if (option == "--group" || option == "--password-stdin" || option == "--numeric-password-stdin") return userFields;
    if (option == "--field") return SetsFields(command);
    if (option == "--format") return command == CliCommand::Export || command == CliCommand::Import;
    if (option == "-o") return command == CliCommand::Export;
    if (option == "--mode" || option == "--dry-run") return command == CliCommand::Import;
    return false;
}

const char* CommandName(CliCommand command) {
    switch (command) {
        case CliCommand::Show:
            return "show";
        case CliCommand::Check:
            return "check";
        case CliCommand::Convert:
            return "convert";
        case CliCommand::UserAdd:
            return "user add";
        case CliCommand::UserSet:
            return "user set";
        case CliCommand::UserDelete:
            return "user delete";
        case CliCommand::UserRename:
            return "user rename";
        case CliCommand::GroupAdd:
            return "group add";
        case CliCommand::GroupSet:
            return "group set";
        case CliCommand::GroupDelete:
            return "group delete";
        case CliCommand::GroupRename:
            return "group rename";
        case CliCommand::Export:
            return "export";
        case CliCommand::Import:
            return "import";
        case CliCommand::Diff:
            return "diff";
        default:
            return "";
    }
}

// The command named by one word, or by "user"/"group" and the word after it.
CliCommand CommandOf(const std::string& first, const std::string& second) {
    if (first == "show") return CliCommand::Show;
    if (first == "check") return CliCommand::Check;
    if (first == "convert") return CliCommand::Convert;
    if (first == "export") return CliCommand::Export;
    if (first == "import") return CliCommand::Import;
    if (first == "diff") return CliCommand::Diff;
    const bool user = first == "user";
    if (!user && first != "group") return CliCommand::None;
    if (second == "add") return user ? CliCommand::UserAdd : CliCommand::GroupAdd;
    if (second == "set") return user ? CliCommand::UserSet : CliCommand::GroupSet;
    if (second == "delete") return user ? CliCommand::UserDelete : CliCommand::GroupDelete;
    if (second == "rename") return user ? CliCommand::UserRename : CliCommand::GroupRename;
    return CliCommand::None;
}

size_t OperandCount(CliCommand command) {
    switch (command) {
        case CliCommand::Show:
        case CliCommand::Check:
        case CliCommand::Export:
            return 1;
        case CliCommand::UserRename:
        case CliCommand::GroupRename:
            return 3;
        default:
            return 2;
    }
}

const char* OperandText(CliCommand command) {
    switch (command) {
        case CliCommand::Show:
        case CliCommand::Check:
        case CliCommand::Export:
            return "one users file";
        case CliCommand::Convert:
            return "an input and an output file";
        case CliCommand::Import:
            return "a users file and a source file";
        case CliCommand::Diff:
            return "two users files";
        case CliCommand::UserRename:
        case CliCommand::GroupRename:
            return "a users file, the old name and the new name";
        default:
            return "a users file and a name";
    }
}

// The arguments that are text (names, group names, field options and their values) must be UTF-8;
// paths go to the system as the bytes they are. False with a message naming the argument.
bool CheckTextArguments(const CCliOptions& options, std::string& error) {
    auto check = [&](const std::string& text, const std::string& what) {
        const std::string fault = Utf8Fault(text);
        if (fault.empty()) return true;
        error = what + " '" + TerminalBytes(text) + "' is no valid UTF-8: " + fault;
        return false;
    };
    if (IsEdit(options.m_command)) {
        const bool rename = options.m_command == CliCommand::UserRename || options.m_command == CliCommand::GroupRename;
        const std::string record =
            options.m_command == CliCommand::UserAdd || options.m_command == CliCommand::UserSet ||
                    options.m_command == CliCommand::UserDelete || options.m_command == CliCommand::UserRename
                ? "user"
                : "group";
        if (!check(options.m_files[1], rename ? "the old " + record + " name" : "the " + record + " name"))
            return false;
        if (rename && !check(options.m_files[2], "the new " + record + " name")) return false;
    }
    if (options.m_groupGiven && !check(options.m_group, "the group name of --group")) return false;
    for (const auto& [name, value] : options.m_fields)
        if (!check("--" + name, "the option") || !check(value, "the value of --" + name)) return false;
    return true;
}

}  // namespace

const char* const kCliUsage =
    "Usage: rtusers COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n";

std::string CliUsage(CliCommand command) {
    std::string text;
    switch (command) {
        case CliCommand::Show:
            text = kShowUsage;
            break;
        case CliCommand::Check:
            text = kCheckUsage;
            break;
        case CliCommand::Convert:
            text = kConvertUsage;
            break;
        case CliCommand::UserAdd:
        case CliCommand::UserSet:
        case CliCommand::UserDelete:
        case CliCommand::UserRename:
            text = std::string(kUserUsage) + kEditDetails;
            break;
        case CliCommand::GroupAdd:
        case CliCommand::GroupSet:
        case CliCommand::GroupDelete:
        case CliCommand::GroupRename:
            text = std::string(kGroupUsage) + kEditDetails;
            break;
        case CliCommand::Export:
            text = kExportUsage;
            break;
        case CliCommand::Import:
            text = kImportUsage;
            break;
        case CliCommand::Diff:
            text = kDiffUsage;
            break;
        default:
            return std::string(kCliUsage) + kShowUsage + kCheckUsage + kConvertUsage + kUserUsage + kGroupUsage +
                   kEditDetails + kExportUsage + kImportUsage + kDiffUsage + kCommonOptions;
    }
    return std::string("Usage: rtusers ") + CommandName(command) + " ...\n\n" + text + kCommonOptions;
}

bool ParseCliOptions(const std::vector<std::string>& arguments, CCliOptions& options, std::string& error) {
    options = CCliOptions();
    std::vector<std::string> words;  // the command words and operands, in order
    std::vector<std::string> given;  // the options given, for the check against the command
    bool help = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto takeValue = [&](std::string& target) {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return false;
            }
            target = arguments[++i];
            return true;
        };
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        if (argument == "--version") {
            options.m_command = CliCommand::Version;
            return true;
        }
        std::string option = argument;
        if (argument == "--json") {
            options.m_json = true;
        } else if (argument == "--show-secrets") {
            options.m_showSecrets = true;
        } else if (argument == "--encrypt" || argument == "--plain") {
            options.m_encrypt = argument == "--encrypt";
            options.m_formGiven = true;
        } else if (argument == "-e") {
            options.m_checkDescriptions = true;
        } else if (argument.size() > 2 && (argument.rfind("-u", 0) == 0 || argument.rfind("-p", 0) == 0)) {
            int32_t& target = argument[1] == 'u' ? options.m_minNameLength : options.m_minPasswordLength;
            option = argument.substr(0, 2);
            if (!ParseNumber(argument.substr(2), target)) {
                error = "'" + argument + "' needs a whole number after " + option;
                return false;
            }
        } else if (argument == "--descriptions") {
            if (!takeValue(options.m_descriptionsFile)) return false;
        } else if (argument == "--key-file") {
            if (!takeValue(options.m_keyFile)) return false;
        } else if (argument == "--group") {
            if (!takeValue(options.m_group)) return false;
            options.m_groupGiven = true;
        } else if (argument == "--password-stdin") {
            options.m_passwordStdin = true;
        } else if (argument == "--numeric-password-stdin") {
            options.m_numericPasswordStdin = true;
        } else if (argument == "--drop-unsaved") {
            options.m_dropUnsaved = true;
        } else if (argument == "--wait") {
            std::string seconds;
            if (!takeValue(seconds)) return false;
            if (!ParseNumber(seconds, options.m_waitSeconds)) {
                error = "--wait takes a whole number of seconds";
                return false;
            }
        } else if (argument == "--format") {
            if (!takeValue(options.m_format)) return false;
            if (options.m_format != "json" && options.m_format != "csv") {
                error = "--format takes json or csv";
                return false;
            }
        } else if (argument == "-o" || argument == "--output") {
            option = "-o";
            if (!takeValue(options.m_output)) return false;
        } else if (argument == "--mode") {
            std::string mode;
            if (!takeValue(mode)) return false;
            if (mode != "merge" && mode != "replace") {
                error = "--mode takes merge or replace";
                return false;
            }
            options.m_replace = mode == "replace";
        } else if (argument == "--dry-run") {
            options.m_dryRun = true;
        } else if (argument == "--access" || IsFieldOption(argument)) {
            option = "--field";
            std::string value;
            if (!takeValue(value)) return false;
            options.m_fields.emplace_back(argument.substr(2), value);
        } else if (argument == "--") {
            for (++i; i < arguments.size(); ++i) words.push_back(arguments[i]);
            continue;
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        } else {
            words.push_back(argument);
            continue;
        }
        given.push_back(option);
    }

    size_t commandWords = 0;
    if (!words.empty()) {
        options.m_command = CommandOf(words[0], words.size() > 1 ? words[1] : std::string());
        if (options.m_command != CliCommand::None) commandWords = IsEdit(options.m_command) ? 2 : 1;
    }
    if (help) {
        options.m_helpTopic = options.m_command;
        if (options.m_command == CliCommand::None && !words.empty() && (words[0] == "user" || words[0] == "group"))
            options.m_helpTopic = words[0] == "user" ? CliCommand::UserAdd : CliCommand::GroupAdd;
        options.m_command = CliCommand::Help;
        return true;
    }
    if (words.empty()) {
        error = "no command given";
        return false;
    }
    if (options.m_command == CliCommand::None) {
        if ((words[0] == "user" || words[0] == "group") && words.size() > 1)
            error = "unknown command '" + words[0] + " " + words[1] + "': add, set, delete or rename";
        else if (words[0] == "user" || words[0] == "group")
            error = "'" + words[0] + "' needs add, set, delete or rename";
        else
            error = "unknown command '" + words[0] + "'";
        return false;
    }
    options.m_files.assign(words.begin() + static_cast<std::ptrdiff_t>(commandWords), words.end());
    for (const std::string& option : given) {
        if (!Applies(option, options.m_command)) {
            error = (option == "--field" ? std::string("field options") : "option " + option) + " do" +
                    (option == "--field" ? "" : "es") + " not apply to " + CommandName(options.m_command);
            return false;
        }
    }
    if (options.m_files.size() != OperandCount(options.m_command)) {
        error = std::string("expected ") + OperandText(options.m_command);
        return false;
    }
    if (options.m_command == CliCommand::UserAdd && !options.m_groupGiven) {
        error = "user add needs --group G";
        return false;
    }
    return CheckTextArguments(options, error);
}

}  // namespace editusr
