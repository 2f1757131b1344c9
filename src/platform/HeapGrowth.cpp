#include "platform/HeapGrowth.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace editusr {

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, kHeapStep);
#endif
}

}  // namespace editusr
