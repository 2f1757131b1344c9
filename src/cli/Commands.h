#pragma once
// The commands of rtusers. Each takes the parsed command line and returns the exit status; output goes
// to standard output, messages to standard error.

#include <istream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace editusr {

// The whole program after its name: parses the arguments and runs the command. Passwords asked for
// with --password-stdin are read from input.
int RunRtUsers(const std::vector<std::string>& arguments, std::istream& input);

// show, check, convert.
int ShowCommand(const CCliOptions& options);
int CheckCommand(const CCliOptions& options);
int ConvertCommand(const CCliOptions& options);
// user add|set|delete|rename, group add|set|delete|rename.
int EditCommand(const CCliOptions& options, std::istream& input);
// export, import.
int ExportCommand(const CCliOptions& options);
int ImportCommand(const CCliOptions& options, std::istream& input);
// diff.
int DiffCommand(const CCliOptions& options);

}  // namespace editusr
