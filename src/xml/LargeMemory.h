#pragma once
// Memory blocks for big document texts and index segments. Blocks of 2 MB and more come straight
// from the system, aligned to 2 MB and offered transparent huge pages, and grow by remapping instead
// of copying: first touches of fresh memory are expensive, and one fault per 2 MB is far cheaper than
// one per 4 KB. Smaller blocks use the C heap.

#include <cstddef>

namespace editusr {

class CLargeMemory {
public:
    static constexpr size_t kLargeBlock = size_t(2) << 20;

    // Allocates (block null), resizes or frees (newBytes 0) a block whose current size is oldBytes.
    // The content up to the smaller size is kept. Throws std::bad_alloc when memory runs out.
    static void* Reallocate(void* block, size_t oldBytes, size_t newBytes);
    static void Free(void* block, size_t bytes) { Reallocate(block, bytes, 0); }
};

}  // namespace editusr
