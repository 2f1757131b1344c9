/*
 * Keeps a block on the C heap or, on Linux, in a system mapping, and moves it between the two as
 * it crosses 2 MB. Nothing in the block records where it lives: the byte counts alone decide. So a
 * caller must pass the size it last asked for, since an oldBytes on the wrong side of 2 MB would
 * send a mapping to free or heap memory to munmap.
 */
#include "xml/LargeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace editusr {

namespace {

#if defined(__linux__)

constexpr size_t kAlign = CLargeMemory::kLargeBlock;

size_t RoundUp(size_t bytes) {
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

bool IsLarge(size_t bytes) {
    return bytes >= kAlign;
}

void AdviseHugePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// A fresh mapping of RoundUp(bytes) aligned to 2 MB.
void* MapLarge(size_t bytes) {
    const size_t size = RoundUp(bytes);
    // The extra 2 MB guarantee an aligned start inside the mapping. With size 2 MB and raw at 3
    // MB, the mapping ends at 7 MB, aligned is 4 MB, and 3-4 MB and 6-7 MB are given back.
    void* raw = mmap(nullptr, size + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kAlign - 1) & ~uintptr_t(kAlign - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + kAlign;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* block = reinterpret_cast<void*>(aligned);
    AdviseHugePages(block, size);
    return block;
}

#endif

}  // namespace

void* CLargeMemory::Reallocate(void* block, size_t oldBytes, size_t newBytes) {
    if (block == nullptr) oldBytes = 0;
#if defined(__linux__)
    const bool wasLarge = block != nullptr && IsLarge(oldBytes);
    if (newBytes == 0) {
        if (wasLarge) {
            munmap(block, RoundUp(oldBytes));
        } else {
            std::free(block);
        }
        return nullptr;
    }
    if (IsLarge(newBytes)) {
        if (wasLarge) {
            // Both sizes may share one mapping: 2.5 MB and 3.5 MB each occupy 4 MB.
            if (RoundUp(newBytes) == RoundUp(oldBytes)) return block;
            void* moved = mremap(block, RoundUp(oldBytes), RoundUp(newBytes), MREMAP_MAYMOVE);
            if (moved == MAP_FAILED) throw std::bad_alloc();
            AdviseHugePages(moved, RoundUp(newBytes));
            return moved;
        }
        void* grown = MapLarge(newBytes);
        if (block != nullptr) {
            std::memcpy(grown, block, oldBytes);
            std::free(block);
        }
        return grown;
    }
    if (wasLarge) {
        // Allocated before the mapping goes, so the content survives a throw.
        void* shrunk = std::malloc(newBytes);
        if (shrunk == nullptr) throw std::bad_alloc();
        std::memcpy(shrunk, block, newBytes);
        munmap(block, RoundUp(oldBytes));
        return shrunk;
    }
#else
    if (newBytes == 0) {
        std::free(block);
        return nullptr;
    }
#endif
    // A null block makes this a plain allocation; on failure the old block stays valid and the
    // caller's.
    void* resized = std::realloc(block, newBytes);
    if (resized == nullptr) throw std::bad_alloc();
    return resized;
}

}  // namespace editusr
