/*
 * Hashes a byte stream in 64-byte blocks. Update compresses whole blocks directly from the input
 * and keeps the remainder in m_pending. Final feeds its padding through Update, then resets for
 * the next message.
 */
#include "crypt/Md5.h"

#include <cstring>

#include "crypt/Md5Steps.h"

namespace editusr {

namespace {

struct MessageWords {
    uint32_t words[16];
    template <int I>
    uint32_t Get() const {
        return md5::StepConstant[I] + words[md5::StepWord(I)];
    }
};

}  // namespace

void CMd5::Compress(uint32_t state[4], const uint8_t block[BlockSize]) {
    MessageWords message;
    for (int i = 0; i < 16; ++i) message.words[i] = md5::LoadLittle32(block + 4 * i);
    uint32_t v[4] = {state[0], state[1], state[2], state[3]};
    md5::Steps(v, message);
    for (int i = 0; i < 4; ++i) state[i] += v[i];
}

void CMd5::Reset() {
    std::memcpy(m_state, InitialState, sizeof m_state);
    m_length = 0;
}

void CMd5::Update(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t used = static_cast<size_t>(m_length % BlockSize);
    m_length += size;
    if (used > 0) {
        size_t take = BlockSize - used < size ? BlockSize - used : size;
        std::memcpy(m_pending + used, bytes, take);
        bytes += take;
        size -= take;
        // Still short of a block, so the bytes wait in m_pending.
        if (used + take < BlockSize) return;
        Compress(m_state, m_pending);
    }
    for (; size >= BlockSize; bytes += BlockSize, size -= BlockSize) Compress(m_state, bytes);
    if (size > 0) std::memcpy(m_pending, bytes, size);
}

void CMd5::Final(uint8_t digest[DigestSize]) {
    // Taken before the padding goes through Update, which advances m_length.
    uint64_t bits = m_length * 8;
    uint8_t tail[BlockSize + 8] = {0x80};
    size_t used = static_cast<size_t>(m_length % BlockSize);
    // Padding ends 8 bytes short of a block boundary and has at least 1 byte, the 0x80: used 55
    // gives 1, used 56 gives 64, which with the length fills all 72 bytes of tail.
    size_t padding = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i) tail[padding + i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(tail, padding + 8);
    for (int i = 0; i < 4; ++i) md5::StoreLittle32(digest + 4 * i, m_state[i]);
    Reset();
}

}  // namespace editusr
