#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/HeapGrowth.h"

namespace editusr {
namespace {

#if defined(__GLIBC__)
// Small blocks come from the first thread's heap, which moves the program break when it grows.
TEST(HeapGrowth, TheHeapGrowsByTheWholeStepAtATime) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of the C library's heap";
#endif
    GrowHeapsInLargeSteps();
    const auto brk = [] { return reinterpret_cast<uintptr_t>(::sbrk(0)); };
    const uintptr_t start = brk();
    std::vector<void*> blocks;
    while (brk() == start && blocks.size() < 100000) blocks.push_back(std::malloc(4096));
    const uintptr_t grown = brk() - start;
    for (void* block : blocks) std::free(block);
    ASSERT_NE(grown, 0u) << "the heap did not grow";
    EXPECT_GE(grown, uintptr_t(kHeapStep));
}
#endif

}  // namespace
}  // namespace editusr
