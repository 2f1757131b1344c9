// The cipher on 16 blocks at once with AVX-512. Only called when the processor has AVX-512F.

// GCC 12 reports the deliberately undefined vectors inside the AVX-512 intrinsics as "may be used
// uninitialized" once they are inlined; the warning says nothing about this code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define EDITUSR_LANES_TARGET __attribute__((target("avx512f")))
#include "crypt/MDCLanesKernel.h"

namespace editusr {

namespace {

#define AVX512_INLINE EDITUSR_LANES_TARGET __attribute__((always_inline)) static inline

struct Avx512Ops {
    using V = __m512i;
    static constexpr size_t Lanes = 16;

    AVX512_INLINE V Set1(uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    AVX512_INLINE V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    AVX512_INLINE V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    // Three-input logic: the immediate is the truth table indexed by (first << 2 | second << 1 | third).
    AVX512_INLINE V F(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0xCA); }  // b ? c : d
    AVX512_INLINE V G(V b, V c, V d) { return _mm512_ternarylogic_epi32(d, b, c, 0xCA); }  // d ? b : c
    AVX512_INLINE V H(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0x96); }  // b ^ c ^ d
    AVX512_INLINE V I(V b, V c, V d) { return _mm512_ternarylogic_epi32(b, c, d, 0x39); }  // c ^ (b | ~d)
    template <int S>
    AVX512_INLINE V Rotl(V x) {
        return _mm512_rol_epi32(x, S);
    }

    // 4 x 4 transposition of 32-bit words within each 128-bit lane of r[0..3]; its own inverse.
    AVX512_INLINE void Transpose4(V r[4]) {
        V t0 = _mm512_unpacklo_epi32(r[0], r[1]), t1 = _mm512_unpackhi_epi32(r[0], r[1]);
        V t2 = _mm512_unpacklo_epi32(r[2], r[3]), t3 = _mm512_unpackhi_epi32(r[2], r[3]);
        r[0] = _mm512_unpacklo_epi64(t0, t2);
        r[1] = _mm512_unpackhi_epi64(t0, t2);
        r[2] = _mm512_unpacklo_epi64(t1, t3);
        r[3] = _mm512_unpackhi_epi64(t1, t3);
    }

    // Exchanges 128-bit lanes so that (a, b) with lanes (a0 a1 a2 a3), (b0 b1 b2 b3) become
    // (a0 b0 a2 b2), (a1 b1 a3 b3); its own inverse.
    AVX512_INLINE void Interleave(V& a, V& b) {
        const V low = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
        const V high = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
        V x = _mm512_permutex2var_epi64(a, low, b);
        V y = _mm512_permutex2var_epi64(a, high, b);
        a = x;
        b = y;
    }

    // 16 blocks -> word j of every block in first[j] (j < 4) and second[j - 4]. Register i starts
    // with blocks i and i + 8.
    AVX512_INLINE void Load(const uint8_t* in, V first[4], V second[4]) {
        V r[8];
        for (int i = 0; i < 8; ++i) {
            __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * i));
            __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * (i + 8)));
            r[i] = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        }
        Transpose4(r);
        Transpose4(r + 4);
        for (int j = 0; j < 4; ++j) {
            Interleave(r[j], r[j + 4]);
            first[j] = r[j];
            second[j] = r[j + 4];
        }
    }

    // The inverse of Load.
    AVX512_INLINE void Store(uint8_t* out, const V first[4], const V second[4]) {
        V r[8];
        for (int j = 0; j < 4; ++j) {
            r[j] = first[j];
            r[j + 4] = second[j];
            Interleave(r[j], r[j + 4]);
        }
        Transpose4(r);
        Transpose4(r + 4);
        for (int i = 0; i < 8; ++i) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), _mm512_castsi512_si256(r[i]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * (i + 8)), _mm512_extracti64x4_epi64(r[i], 1));
        }
    }
};

#undef AVX512_INLINE

}  // namespace

void CMDCLanes::EncodeAvx512(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                             size_t count) {
    mdc::VectorConvertAll<Avx512Ops, 2, true>(k1, k2, in, out, count);
}

void CMDCLanes::DecodeAvx512(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                             size_t count) {
    mdc::VectorConvertAll<Avx512Ops, 2, false>(k1, k2, in, out, count);
}

}  // namespace editusr
