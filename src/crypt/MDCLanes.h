#pragma once
// The block cipher over many independent blocks at once: the MD5 compressions of 8 (AVX2) or 16
// (AVX-512) blocks run side by side in the vector unit. The path is chosen at run time from what
// the processor supports; the scalar code is the fallback and gives the same bytes.

#include <cstddef>
#include <cstdint>

namespace editusr {

enum class CipherPath { Scalar, Avx2, Avx512 };

// A 48-byte key half prepared for the round function: step i adds T[i] plus the key word it takes
// (steps that take a word of the 16-byte data half hold T[i] alone).
struct MDCSchedule {
    uint32_t step[64];
};

class CMDCLanes {
public:
    static bool IsSupported(CipherPath path);
    // The widest path this processor runs; the scalar one under EDITUSR_PORTABLE (see
    // platform/Processor.h).
    static CipherPath Best();
    // Blocks converted side by side on a path.
    static size_t Lanes(CipherPath path);

    // count blocks of 32 bytes; in and out may be the same buffer. The path must be supported. A
    // large run is shared out over the processor's cores.
    static void Encode(CipherPath path, const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                       size_t count);
    static void Decode(CipherPath path, const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                       size_t count);

    // The vector kernels, each for a whole number of lane groups (count a multiple of Lanes).
    static void EncodeAvx2(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out, size_t count);
    static void DecodeAvx2(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out, size_t count);
    static void EncodeAvx512(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                             size_t count);
    static void DecodeAvx512(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                             size_t count);
};

}  // namespace editusr
