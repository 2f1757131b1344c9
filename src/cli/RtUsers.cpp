// rtusers: show, check, convert, edit, export, import and compare runtime users files from the command
// line.

#include <unistd.h>

#include <string>
#include <vector>

#include "cli/Commands.h"
#include "platform/HeapGrowth.h"

int main(int argc, char** argv) {
    editusr::GrowHeapsInLargeSteps();
    return editusr::RunRtUsers(std::vector<std::string>(argv + 1, argv + argc), STDIN_FILENO);
}
