#pragma once
// Runs rtusers' commands in the test's own process, so that the tests can set the clock: standard
// output and standard error go to files for the run and are read back.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "platform/System.h"

namespace editusr::testing_cli {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// The clock of the tests.
inline constexpr LocalTime kTestNow{2026, 12, 16, 9, 5, 7};
inline constexpr char16_t kTestStamp[] = u"2026-12-16T09:05:07Z";

class CFixedClock : public CSystem {
public:
    LocalTime GetLocalTime() const override { return kTestNow; }
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// rtusers with these arguments, input as its standard input, the clock standing at kTestNow.
inline Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input = {}) {
    namespace fs = std::filesystem;
    const fs::path out = fs::temp_directory_path() / ("rtusers-in-out-" + std::to_string(::getpid()));
    const fs::path err = fs::temp_directory_path() / ("rtusers-in-err-" + std::to_string(::getpid()));
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    std::FILE* outFile = std::fopen(out.c_str(), "w");
    std::FILE* errFile = std::fopen(err.c_str(), "w");
    ::dup2(::fileno(outFile), STDOUT_FILENO);
    ::dup2(::fileno(errFile), STDERR_FILENO);
    CFixedClock clock;
    CSystem::Install(&clock);
    // Standard input is a file holding input, as a script's redirection gives it.
    const fs::path in = fs::temp_directory_path() / ("rtusers-in-in-" + std::to_string(::getpid()));
    std::ofstream(in, std::ios::binary) << input;
    const int inputFd = ::open(in.c_str(), O_RDONLY);
    Outcome outcome;
    outcome.exitCode = RunRtUsers(arguments, inputFd);
    ::close(inputFd);
    fs::remove(in);
    CSystem::Install(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    std::fclose(outFile);
    std::fclose(errFile);
    outcome.out = Slurp(out);
    outcome.err = Slurp(err);
    fs::remove(out);
    fs::remove(err);
    return outcome;
}

}  // namespace editusr::testing_cli
