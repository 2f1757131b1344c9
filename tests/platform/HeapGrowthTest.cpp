#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/HeapGrowth.h"

namespace editusr {
namespace {

#if defined(__GLIBC__)
// Small blocks come from the first thread's heap. The C library grows it by moving the program break,
// or, where the break cannot move that far, by mapping memory (under qemu-user the break of an arm64
// program lies 32 MB below its stack); the heap's size from the system counts either.
TEST(HeapGrowth, TheHeapGrowsByTheWholeStepAtATime) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of the C library's heap";
#endif
    GrowHeapsInLargeSteps();
    const auto heap = [] { return uintptr_t(::mallinfo2().arena); };
    const uintptr_t start = heap();
    std::vector<void*> blocks;
    while (heap() == start && blocks.size() < 100000) blocks.push_back(std::malloc(4096));
    const uintptr_t grown = heap() - start;
    for (void* block : blocks) std::free(block);
    ASSERT_NE(grown, 0u) << "the heap did not grow";
    EXPECT_GE(grown, uintptr_t(kHeapStep));
}
#endif

}  // namespace
}  // namespace editusr
