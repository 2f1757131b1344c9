#pragma once
// The main of benchmarks that run rtusers' commands: the commands' own output is not the benchmark's, so
// it goes to /dev/null (standard error too when asked), and the benchmark's report to the standard output
// there was.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "platform/HeapGrowth.h"

namespace editusr::bench {

inline int RunQuietly(int argc, char** argv, bool silenceErrors) {
    editusr::GrowHeapsInLargeSteps();  // as the programs run
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int report = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (silenceErrors) ::dup2(null, STDERR_FILENO);
    std::ostringstream text;
    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    console.SetOutputStream(&text);
    console.SetErrorStream(&text);
    benchmark::RunSpecifiedBenchmarks(&console);
    const std::string shown = text.str();
    if (::write(report, shown.data(), shown.size()) < 0) return 1;
    benchmark::Shutdown();
    return 0;
}

}  // namespace editusr::bench
