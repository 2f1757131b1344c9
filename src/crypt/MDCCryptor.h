#pragma once
// Block cipher on 32-byte blocks under a 96-byte key: a three-round Feistel network whose round
// function is the MD5 compression of a 16-byte half followed by a 48-byte key half. Every block is
// converted on its own (no chaining, no initialisation vector).

#include <cstddef>
#include <cstdint>

#include "crypt/MDCLanes.h"

namespace editusr {

class COXMDCCryptor {
public:
    static constexpr size_t BlockSize = 32;
    static constexpr size_t KeySize = 96;

    // Starts with an all-zero key; users of the cipher set theirs with SetKey before converting.
    COXMDCCryptor();
    COXMDCCryptor(const COXMDCCryptor&) = default;
    COXMDCCryptor& operator=(const COXMDCCryptor&) = default;
    ~COXMDCCryptor();

    // K1 is bytes 0 to 47 of the key, K2 bytes 48 to 95.
    void SetKey(const uint8_t key[KeySize]);

    // Plain block (L, R) -> file block (Y, Z): X = L ^ F(R, K1), Y = R ^ F(X, K2), Z = X ^ F(Y, K1).
    void EncodeBlock(const uint8_t plain[BlockSize], uint8_t file[BlockSize]) const;
    // File block (Y, Z) -> plain block (L, R): X = Z ^ F(Y, K1), R = Y ^ F(X, K2), L = X ^ F(R, K1).
    void DecodeBlock(const uint8_t file[BlockSize], uint8_t plain[BlockSize]) const;

    // count consecutive blocks at once, through the vector unit on the current path; the same bytes
    // as block by block. in and out may be the same buffer.
    void EncodeBlocks(const uint8_t* plain, uint8_t* file, size_t count) const;
    void DecodeBlocks(const uint8_t* file, uint8_t* plain, size_t count) const;

    // The path of EncodeBlocks and DecodeBlocks: the widest the processor has, unless set. False
    // (path unchanged) when the processor lacks it.
    CipherPath GetPath() const { return m_path; }
    bool SetPath(CipherPath path);

private:
    MDCSchedule m_k1;
    MDCSchedule m_k2;
    CipherPath m_path;
};

}  // namespace editusr
