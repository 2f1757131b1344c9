#pragma once
// The command line of rtusers: a command, its files and options, in any order.

#include <cstdint>
#include <string>
#include <vector>

namespace editusr {

enum class CliCommand { None, Help, Version, Show, Check, Convert };

struct CCliOptions {
    CliCommand m_command = CliCommand::None;
    std::vector<std::string> m_files;
    bool m_json = false;
    bool m_showSecrets = false;
    bool m_checkDescriptions = false;  // -e
    int32_t m_minNameLength = 0;       // -uN
    int32_t m_minPasswordLength = 0;   // -pN
    std::string m_descriptionsFile;    // --descriptions LIST
    bool m_encrypt = false;            // --encrypt; --plain clears it
    std::string m_keyFile;             // --key-file F
};

// Parses the arguments after the program name. False with a message in error when they do not fit
// the command: an unknown option, a missing value or the wrong number of files.
bool ParseCliOptions(const std::vector<std::string>& arguments, CCliOptions& options, std::string& error);

extern const char* const kCliUsage;

}  // namespace editusr
