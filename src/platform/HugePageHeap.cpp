#include "platform/HugePageHeap.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace editusr {

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb=1";

bool TransparentHugePagesAvailable() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

}  // namespace

void UseHugePageHeap(char** argv) {
    if (std::getenv("EDITUSR_NO_HUGE_PAGES") != nullptr) return;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::string value = tunables != nullptr ? tunables : "";
    if (value.find("glibc.malloc.hugetlb") != std::string::npos) return;
    if (!TransparentHugePagesAvailable()) return;
    value = value.empty() ? kTunable : value + ":" + kTunable;
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // The restart failed: go on as started, and keep the setting out of programs started later.
    if (tunables != nullptr)
        ::setenv("GLIBC_TUNABLES", tunables, 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace editusr
