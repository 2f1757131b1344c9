#pragma once
// The 64 steps of the MD5 compression function, shared by the digest and the block cipher.
// Internal to the crypt library.

#include <cstdint>
#include <utility>

namespace editusr::md5 {

inline uint32_t LoadLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLittle32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// T[i] = floor(2^32 * |sin(i + 1)|).
inline constexpr uint32_t StepConstant[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Which message word step i adds.
constexpr int StepWord(int i) {
    return i < 16 ? i : i < 32 ? (5 * i + 1) % 16 : i < 48 ? (3 * i + 5) % 16 : (7 * i) % 16;
}

// How far step i rotates.
constexpr int StepShift(int i) {
    constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    return shifts[i / 16][i % 4];
}

inline uint32_t Rotl(uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// One step; v holds a, b, c, d in the rotation of step I. k is the step constant plus its message word.
template <int I>
inline void Step(uint32_t v[4], uint32_t k) {
    uint32_t& a = v[(64 - I) & 3];
    uint32_t b = v[(65 - I) & 3], c = v[(66 - I) & 3], d = v[(67 - I) & 3];
    uint32_t sum = a + k;
    if constexpr (I < 16)
        sum += ((c ^ d) & b) ^ d;
    else if constexpr (I < 32)
        sum += (~d & c) + (d & b);  // disjoint bits: the sum is the or
    else if constexpr (I < 48)
        sum += b ^ c ^ d;
    else
        sum += c ^ (b | ~d);
    a = b + Rotl(sum, StepShift(I));
}

template <class Words, size_t... I>
inline void StepsOf(uint32_t v[4], const Words& k, std::index_sequence<I...>) {
    (Step<int(I)>(v, k.template Get<int(I)>()), ...);
}

// The 64 steps on v. k.Get<i>() gives T[i] plus the message word of step i. The caller adds the input
// chaining values afterwards.
template <class Words>
inline void Steps(uint32_t v[4], const Words& k) {
    StepsOf(v, k, std::make_index_sequence<64>());
}

}  // namespace editusr::md5
