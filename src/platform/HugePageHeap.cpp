#include "platform/HugePageHeap.h"

#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>

namespace editusr {

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb=1";

// The heap of each thread but the first is a 64 MB reservation that the C library makes usable as it
// fills: by default a page or two at a time, with one system call each, which also holds up the page
// faults of every other thread and keeps huge pages from the heap's growing end. Loading a large users
// file on two threads made thousands of those calls. With this padding a thread's heap is usable
// whole from the start, and the first thread's heap grows by this much at a time; only pages that are
// touched take memory.
constexpr int kTopPad = 64 << 20;

bool TransparentHugePagesAvailable() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return !modes.empty() && modes.find("[never]") == std::string::npos;
}

}  // namespace

void UseHugePageHeap(char** argv) {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, kTopPad);
#endif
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
