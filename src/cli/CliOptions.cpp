#include "cli/CliOptions.h"

#include <charconv>

namespace editusr {

const char* const kCliUsage =
    "Usage: rtusers COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  show FILE [--json] [--show-secrets]\n"
    "      List the groups of a users file, each with its users and every field. Passwords and\n"
    "      numeric passwords read *** unless --show-secrets is given.\n"
    "  check FILE [-e] [-uN] [-pN] [--descriptions LIST]\n"
    "      Check every user against the rules the editor applies when saving: unique descriptions\n"
    "      (-e), minimum lengths of names and descriptions (-uN) and of passwords (-pN), and with\n"
    "      --descriptions the descriptions already used in the HMI project (a .rtDesc file).\n"
    "      Also lists the users the editor would not write back on saving: users of no group,\n"
    "      repeated user names (the later ones) and users with an empty name.\n"
    "      One line per violation; exit status 1 when there is any.\n"
    "  convert IN OUT [--encrypt | --plain]\n"
    "      Store the text of a users file encrypted or plain (the default), unchanged byte for byte.\n"
    "      OUT is replaced only when it has been written completely; a new OUT gets the permissions\n"
    "      of IN.\n"
    "\n"
    "Options of every command:\n"
    "  --key-file F   use the 96-byte site key in F for encrypted files\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 success, 1 check found violations, 2 wrong usage, 3 a file could not be read or written.\n";

namespace {

bool ParseNumber(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

bool ParseCliOptions(const std::vector<std::string>& arguments, CCliOptions& options, std::string& error) {
    options = CCliOptions();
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
            options.m_command = CliCommand::Help;
            return true;
        }
        if (argument == "--version") {
            options.m_command = CliCommand::Version;
            return true;
        }
        if (argument == "--json") {
            options.m_json = true;
        } else if (argument == "--show-secrets") {
            options.m_showSecrets = true;
        } else if (argument == "--encrypt") {
            options.m_encrypt = true;
        } else if (argument == "--plain") {
            options.m_encrypt = false;
        } else if (argument == "-e") {
            options.m_checkDescriptions = true;
        } else if (argument.size() > 2 && (argument.rfind("-u", 0) == 0 || argument.rfind("-p", 0) == 0)) {
            int32_t& target = argument[1] == 'u' ? options.m_minNameLength : options.m_minPasswordLength;
            if (!ParseNumber(argument.substr(2), target)) {
                error = "'" + argument + "' needs a whole number after " + argument.substr(0, 2);
                return false;
            }
        } else if (argument == "--descriptions") {
            if (!takeValue(options.m_descriptionsFile)) return false;
        } else if (argument == "--key-file") {
            if (!takeValue(options.m_keyFile)) return false;
        } else if (argument == "--") {
            for (++i; i < arguments.size(); ++i) options.m_files.push_back(arguments[i]);
        } else if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (options.m_command == CliCommand::None) {
            if (argument == "show")
                options.m_command = CliCommand::Show;
            else if (argument == "check")
                options.m_command = CliCommand::Check;
            else if (argument == "convert")
                options.m_command = CliCommand::Convert;
            else {
                error = "unknown command '" + argument + "'";
                return false;
            }
        } else {
            options.m_files.push_back(argument);
        }
    }
    size_t wanted = 0;
    switch (options.m_command) {
        case CliCommand::None:
            error = "no command given";
            return false;
        case CliCommand::Show:
        case CliCommand::Check:
            wanted = 1;
            break;
        case CliCommand::Convert:
            wanted = 2;
            break;
        default:
            return true;
    }
    if (options.m_files.size() != wanted) {
        error = wanted == 1 ? "expected one users file" : "expected an input and an output file";
        return false;
    }
    return true;
}

}  // namespace editusr
