#include "platform/HeapGrowth.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace editusr {

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace editusr
