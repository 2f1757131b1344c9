/*
 * Converts runs of 32-byte blocks on the chosen path. Encode and Decode both enter ConvertOnCores,
 * which cuts a large run into shares for several threads; Convert then takes each share through a
 * vector kernel in whole lane groups and deals with the tail. Blocks do not depend on each other,
 * so neither the grouping nor the order in which threads finish changes the bytes. The two
 * schedules are only read, which lets the threads share them.
 */
#include "crypt/MDCLanes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "crypt/MDCRound.h"
#include "platform/Processor.h"

namespace editusr {

namespace {

using Kernel = void (*)(const MDCSchedule&, const MDCSchedule&, const uint8_t*, uint8_t*, size_t);

// A tail of this many blocks or fewer is cheaper one block at a time than as a padded lane group.
constexpr size_t ScalarTail = 2;

template <bool Encode>
void ConvertScalar(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if constexpr (Encode)
            mdc::EncodeOne(k1, k2, in + 32 * i, out + 32 * i);
        else
            mdc::DecodeOne(k1, k2, in + 32 * i, out + 32 * i);
    }
}

template <bool Encode>
void Convert(CipherPath path, const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
             size_t count) {
    Kernel kernel = nullptr;
#if defined(__x86_64__)
    if (path == CipherPath::Avx512)
        kernel = Encode ? &CMDCLanes::EncodeAvx512 : &CMDCLanes::DecodeAvx512;
    else if (path == CipherPath::Avx2)
        kernel = Encode ? &CMDCLanes::EncodeAvx2 : &CMDCLanes::DecodeAvx2;
#endif
    size_t lanes = CMDCLanes::Lanes(path);
    // The scalar path has no kernel, and neither has a wide path on a processor family other than
    // x86-64; both end up here.
    if (kernel == nullptr || count <= ScalarTail) {
        ConvertScalar<Encode>(k1, k2, in, out, count);
        return;
    }
    // With 8 lanes, 21 blocks give whole = 16 and a tail of 5, which is padded; 18 blocks leave a
    // tail of 2, which goes block by block.
    size_t whole = count / lanes * lanes;
    if (whole > 0) kernel(k1, k2, in, out, whole);
    size_t tail = count - whole;
    if (tail > ScalarTail) {
        // Sized for the widest group of 16 blocks. The kernel converts full groups only, so the
        // tail is filled up with zero blocks, whose results are not copied out; running it on in
        // and out directly would pass the end of the caller's buffers.
        uint8_t padded[16 * 32] = {};
        std::memcpy(padded, in + 32 * whole, 32 * tail);
        kernel(k1, k2, padded, padded, lanes);
        std::memcpy(out + 32 * whole, padded, 32 * tail);
    } else {
        ConvertScalar<Encode>(k1, k2, in + 32 * whole, out + 32 * whole, tail);
    }
}

// Runs of at least this many blocks (2 MB) are shared out over the processor's cores; below it
// starting a thread costs more than it saves.
constexpr size_t ParallelBlocks = 65536;

template <bool Encode>
void ConvertOnCores(CipherPath path, const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                    size_t count) {
    // The count is checked first: asking for the cores reads a file of the system each time.
    const size_t cores = count < ParallelBlocks ? 1 : std::min<size_t>(std::thread::hardware_concurrency(), 8);
    // hardware_concurrency may return 0 when the number is unknown, which also leads to the
    // single-threaded way.
    if (cores < 2) {
        Convert<Encode>(path, k1, k2, in, out, count);
        return;
    }
    // Rounding up keeps the number of shares within the number of cores and leaves only the last
    // one uneven: 65536 blocks on 6 cores give shares of 10928 and a last one of 10896.
    const size_t share = (count / cores + 15) / 16 * 16;  // whole groups of the widest lanes
    std::vector<std::thread> helpers;
    for (size_t start = share; start < count; start += share) {
        const size_t blocks = std::min(share, count - start);
        try {
            // std::thread copies its arguments; std::cref passes the caller's schedules
            // themselves, which outlive the helpers because these are joined before the return.
            helpers.emplace_back(Convert<Encode>, path, std::cref(k1), std::cref(k2), in + 32 * start, out + 32 * start,
                                 blocks);
        } catch (const std::system_error&) {  // no thread to be had: this one does that share
            Convert<Encode>(path, k1, k2, in + 32 * start, out + 32 * start, blocks);
        }
    }
    // The calling thread takes the first share, which is why the loop above starts at the second.
    Convert<Encode>(path, k1, k2, in, out, std::min(share, count));
    // The output is complete only after the joins, and destroying a thread that has not been
    // joined would end the program.
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

bool CMDCLanes::IsSupported(CipherPath path) {
#if defined(__x86_64__)
    switch (path) {
        case CipherPath::Scalar:
            return true;
        case CipherPath::Avx2:
            return __builtin_cpu_supports("avx2");
        case CipherPath::Avx512:
            return __builtin_cpu_supports("avx512f");
    }
    return false;
#else
    return path == CipherPath::Scalar;
#endif
}

CipherPath CMDCLanes::Best() {
    // Worked out once per process. WidePathsAllowed limits this choice alone; IsSupported still
    // reports what the processor has.
    static const CipherPath best = !WidePathsAllowed()              ? CipherPath::Scalar
                                   : IsSupported(CipherPath::Avx512) ? CipherPath::Avx512
                                   : IsSupported(CipherPath::Avx2)   ? CipherPath::Avx2
                                                                     : CipherPath::Scalar;
    return best;
}

size_t CMDCLanes::Lanes(CipherPath path) {
    return path == CipherPath::Avx512 ? 16 : path == CipherPath::Avx2 ? 8 : 1;
}

void CMDCLanes::Encode(CipherPath path, const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                       size_t count) {
    ConvertOnCores<true>(path, k1, k2, in, out, count);
}

void CMDCLanes::Decode(CipherPath path, const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                       size_t count) {
    ConvertOnCores<false>(path, k1, k2, in, out, count);
}

}  // namespace editusr
