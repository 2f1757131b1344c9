// The flags every fuzz target runs with unless given on its command line: a unit that takes longer
// than EDITUSR_FUZZ_TIMEOUT seconds is reported as a finding (a slow path is one as much as a crash).

#include <cstring>
#include <string>
#include <vector>

#ifndef EDITUSR_FUZZ_TIMEOUT
#define EDITUSR_FUZZ_TIMEOUT "20"
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments;
    static std::string timeout = "-timeout=" EDITUSR_FUZZ_TIMEOUT;
    arguments.assign(*argv, *argv + *argc);
    for (char* argument : arguments)
        if (std::strncmp(argument, "-timeout=", 9) == 0) return 0;
    arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), timeout.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}
