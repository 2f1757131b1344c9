#pragma once
// MD5 (RFC 1321): the bare compression function on one 64-byte block, which the block cipher is
// built on, and the full message digest on top of it.

#include <cstddef>
#include <cstdint>

namespace editusr {

class CMd5 {
public:
    static constexpr size_t BlockSize = 64;
    static constexpr size_t DigestSize = 16;
    // The chaining values a digest starts from.
    static constexpr uint32_t InitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

    // The 64 steps on one block followed by adding the input chaining values. No padding.
    static void Compress(uint32_t state[4], const uint8_t block[BlockSize]);

    CMd5() { Reset(); }
    void Reset();
    void Update(const void* data, size_t size);
    // Pads, writes the 16-byte digest and starts over.
    void Final(uint8_t digest[DigestSize]);

private:
    uint32_t m_state[4];
    uint64_t m_length;  // bytes hashed so far
    uint8_t m_pending[BlockSize];
};

}  // namespace editusr
