#pragma once
// The editor's command line: -e, -u<number>, -p<number>, -c and the project path.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editusr {

struct CCommandLine {
    std::u16string m_projectPath;
    bool m_checkDescriptions = false;  // -e
    int32_t m_minNameLength = 0;       // -u: minimum length of user names and descriptions
    int32_t m_minPasswordLength = 0;   // -p: minimum length of passwords
    bool m_saveEncrypted = false;      // -c
    std::u16string m_policyFile;       // --policy FILE (or --policy=FILE): the password policy
};

// Options are found anywhere in the text, case-sensitively, first occurrence only, in the order
// -e, -u, -p, -c; what is left, trimmed of blanks and double quotes at both ends, is the path.
CCommandLine ParseCommandLine(std::u16string_view text);

// The argument text of the process: the arguments after the program name joined by single blanks,
// an argument that contains a blank wrapped in double quotes.
std::u16string JoinArguments(const std::vector<std::string>& arguments);

// The command line of the process from its separate arguments: --policy FILE is taken out first; then
// the arguments that start with '-' are read as the options text, the others form the path. Unlike
// ParseCommandLine on the joined text, an option string inside the path ("/srv/line-c2/Plant.prj",
// "/tmp/ci-clone/...") stays in the path.
CCommandLine ParseArguments(const std::vector<std::string>& arguments);

}  // namespace editusr
