/*
 * Decides from one environment variable whether wide paths may run: unset, empty and exactly "0"
 * all allow them.
 */
#include "platform/Processor.h"

#include <cstdlib>
#include <cstring>

namespace editusr {

bool WidePathsAllowed() {
    static const bool allowed = [] {
        const char* portable = std::getenv("EDITUSR_PORTABLE");
        return portable == nullptr || *portable == '\0' || std::strcmp(portable, "0") == 0;
    }();
    return allowed;
}

}  // namespace editusr
