// The tokenizer's scans with AVX-512BW: 64 units are compared at once and the hits come back as a
// bit mask, bit k for unit i + k. Only called when the processor has AVX-512BW.

#include <immintrin.h>

#include <bit>

#include "xml/XmlScan.h"

namespace editusr {

namespace {

#define SCAN_TARGET __attribute__((target("avx512f,avx512bw")))

// The units t[i, i + 64) that are c, as bits. Units after t[end] read as zero: the load is masked
// there, so it never touches memory past the text.
struct Chunk {
    __m512i low, high;

    SCAN_TARGET Chunk(const char16_t* t, uint32_t i, uint32_t end) {
        const uint32_t valid = end + 1 - i;  // t[end] included
        if (valid >= 64) {
            low = _mm512_loadu_si512(t + i);
            high = _mm512_loadu_si512(t + i + 32);
        } else {
            const uint64_t units = (uint64_t(1) << valid) - 1;
            low = _mm512_maskz_loadu_epi16(__mmask32(units), t + i);
            high = _mm512_maskz_loadu_epi16(__mmask32(units >> 32), t + i + 32);
        }
    }
    SCAN_TARGET uint64_t Equal(char16_t c) const {
        const __m512i wanted = _mm512_set1_epi16(static_cast<short>(c));
        return uint64_t(_mm512_cmpeq_epi16_mask(low, wanted)) | uint64_t(_mm512_cmpeq_epi16_mask(high, wanted)) << 32;
    }
};

// Units looked at one by one before the first wide compare, which costs more than a few of them.
constexpr uint32_t kFirstUnits = 8;

// Bit k of the result is the parity of bits 0 to k of x: with x the quotes, the units from an opening
// quote up to, not including, its closing one.
uint64_t PrefixXor(uint64_t x) {
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

}  // namespace

// A chunk without '\'' (the usual case) is done without a loop over its quotes: the units inside
// "..." values are the prefix parity of the '"' bits, and the first '>' outside them or zero ends the
// tag. A chunk with '\'' goes from quote to quote through its bits instead.
SCAN_TARGET uint32_t CXmlScan::FindTagEndAvx512(const char16_t* t, uint32_t i, uint32_t end) {
    // Most tags end within a few units of their name: those are looked at one by one first.
    for (const uint32_t first = i + kFirstUnits; i < first; ++i) {
        const char16_t c = t[i];
        if (c == u'>' || c == 0) return i;
        if (c == u'"' || c == u'\'') break;
    }
    char16_t quote = 0;  // the quote of the value the chunk starts in
    for (;; i += 64) {
        const Chunk chunk(t, i, end);
        const uint64_t greater = chunk.Equal(u'>'), zero = chunk.Equal(0), dq = chunk.Equal(u'"');
        const uint64_t sq = chunk.Equal(u'\'');
        if (sq == 0 && quote != u'\'') {
            const uint64_t inside = PrefixXor(dq) ^ (quote == u'"' ? ~uint64_t(0) : 0);
            const uint64_t stop = (greater & ~inside) | zero;
            if (stop != 0) return i + static_cast<uint32_t>(std::countr_zero(stop));
            quote = inside >> 63 ? u'"' : 0;
            continue;
        }
        uint64_t from = ~uint64_t(0);  // the bits not yet passed
        for (;;) {
            const uint64_t next = (quote == 0 ? greater | dq | sq : quote == u'"' ? dq : sq) | zero;
            const uint64_t hits = next & from;
            if (hits == 0) break;
            const int k = std::countr_zero(hits);
            const uint64_t bit = uint64_t(1) << k;
            if ((zero & bit) != 0 || (quote == 0 && (greater & bit) != 0)) return i + static_cast<uint32_t>(k);
            quote = quote != 0 ? 0 : (dq & bit) != 0 ? u'"' : u'\'';
            from = ~((bit << 1) - 1);  // k == 63 leaves from empty
        }
    }
}

SCAN_TARGET uint32_t CXmlScan::FindMarkupAvx512(const char16_t* t, uint32_t i, uint32_t end) {
    // Most runs of text between tags are a line break or a short value.
    for (const uint32_t first = i + kFirstUnits; i < first; ++i) {
        if (t[i] == u'<' || t[i] == 0) return i;
    }
    for (;; i += 64) {
        const Chunk chunk(t, i, end);
        const uint64_t stop = chunk.Equal(u'<') | chunk.Equal(0);
        if (stop != 0) return i + static_cast<uint32_t>(std::countr_zero(stop));
    }
}

// 32 units a step, the last step's load masked at end.
namespace {

SCAN_TARGET __mmask32 Before(uint32_t i, uint32_t end) {
    return end - i >= 32 ? ~__mmask32(0) : __mmask32((uint32_t(1) << (end - i)) - 1);
}

}  // namespace

SCAN_TARGET uint32_t CXmlScan::FindUnitAvx512(const char16_t* t, uint32_t i, uint32_t end, char16_t c) {
    const __m512i wanted = _mm512_set1_epi16(static_cast<short>(c));
    for (; i < end; i += 32) {
        const __mmask32 valid = Before(i, end);
        const __m512i units = _mm512_maskz_loadu_epi16(valid, t + i);
        const __mmask32 hits = _mm512_mask_cmpeq_epi16_mask(valid, units, wanted);
        if (hits != 0) return i + static_cast<uint32_t>(std::countr_zero(hits));
    }
    return end;
}

#undef SCAN_TARGET

}  // namespace editusr
