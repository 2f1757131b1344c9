// The cipher on 8 blocks at once with AVX2. Only called when the processor has AVX2.

#include <immintrin.h>

// Enables AVX2 just for the functions that carry the attribute, so the file needs no special
// compiler switch.
#define EDITUSR_LANES_TARGET __attribute__((target("avx2")))
#include "crypt/MDCLanesKernel.h"

namespace editusr {

namespace {

// The operations carry the target too, because an always_inline function cannot be inlined into a
// caller that lacks its instruction set.
#define AVX2_INLINE EDITUSR_LANES_TARGET __attribute__((always_inline)) static inline

// The vector operations handed to the shared kernel template as a type; Avx512Ops offers the same
// names, so the two have to stay in step.
struct Avx2Ops {
    using V = __m256i;
    static constexpr size_t Lanes = 8;

    AVX2_INLINE V Set1(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    AVX2_INLINE V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    AVX2_INLINE V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    // Selects c where a bit of b is 1 and d where it is 0: (c ^ d) ^ d is c, and 0 ^ d is d. This
    // takes three operations instead of four.
    AVX2_INLINE V F(V b, V c, V d) { return Xor(_mm256_and_si256(Xor(c, d), b), d); }
    // Selects b where d is 1 and c where it is 0; andnot complements its first operand.
    AVX2_INLINE V G(V b, V c, V d) { return _mm256_or_si256(_mm256_and_si256(d, b), _mm256_andnot_si256(d, c)); }
    AVX2_INLINE V H(V b, V c, V d) { return Xor(Xor(b, c), d); }
    // There is no vector NOT, so d is inverted by XOR with all ones, giving c ^ (b | ~d).
    AVX2_INLINE V I(V b, V c, V d) { return Xor(c, _mm256_or_si256(b, Xor(d, _mm256_set1_epi32(-1)))); }
    // AVX2 has no rotate instruction, so two shifts are joined: 0x80000001 by 4 gives 0x10 | 0x8 =
    // 0x18.
    template <int S>
    AVX2_INLINE V Rotl(V x) {
        return _mm256_or_si256(_mm256_slli_epi32(x, S), _mm256_srli_epi32(x, 32 - S));
    }

    // 4 x 4 transposition of 32-bit words within each 128-bit lane of r[0..3]; its own inverse.
    AVX2_INLINE void Transpose4(V r[4]) {
        V t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
        V t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
        r[0] = _mm256_unpacklo_epi64(t0, t2);
        r[1] = _mm256_unpackhi_epi64(t0, t2);
        r[2] = _mm256_unpacklo_epi64(t1, t3);
        r[3] = _mm256_unpackhi_epi64(t1, t3);
    }

    // 8 blocks -> word j of every block in first[j] (j < 4) and second[j - 4].
    AVX2_INLINE void Load(const uint8_t* in, V first[4], V second[4]) {
        V r[8];
        // Register i holds block i, with words 0 to 3 in the low 128-bit lane and 4 to 7 in the
        // high one.
        for (int i = 0; i < 8; ++i) r[i] = _mm256_loadu_si256(reinterpret_cast<const V*>(in + 32 * i));
        Transpose4(r);
        Transpose4(r + 4);
        for (int j = 0; j < 4; ++j) {
            // After the transpositions r[j] has word j of blocks 0 to 3 in its low lane and word j
            // + 4 in its high lane, and r[j + 4] the same for blocks 4 to 7. 0x20 joins the two
            // low lanes, 0x31 the two high ones.
            first[j] = _mm256_permute2x128_si256(r[j], r[j + 4], 0x20);
            second[j] = _mm256_permute2x128_si256(r[j], r[j + 4], 0x31);
        }
    }

    // The inverse of Load.
    AVX2_INLINE void Store(uint8_t* out, const V first[4], const V second[4]) {
        V r[8];
        for (int j = 0; j < 4; ++j) {
            // The same two lane selections undo themselves, which brings back the registers as
            // Load had them after transposing.
            r[j] = _mm256_permute2x128_si256(first[j], second[j], 0x20);
            r[j + 4] = _mm256_permute2x128_si256(first[j], second[j], 0x31);
        }
        Transpose4(r);
        Transpose4(r + 4);
        for (int i = 0; i < 8; ++i) _mm256_storeu_si256(reinterpret_cast<V*>(out + 32 * i), r[i]);
    }
};

#undef AVX2_INLINE

}  // namespace

// Convert keeps count a multiple of 8 by padding a short tail to a full group.
void CMDCLanes::EncodeAvx2(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                           size_t count) {
    mdc::VectorConvertAll<Avx2Ops, 2, true>(k1, k2, in, out, count);
}

void CMDCLanes::DecodeAvx2(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out,
                           size_t count) {
    mdc::VectorConvertAll<Avx2Ops, 2, false>(k1, k2, in, out, count);
}

}  // namespace editusr
