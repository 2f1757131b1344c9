#pragma once
// The encrypted file container: 32-byte blocks converted with the MD5-based block cipher under the
// 96-byte file key. No header, length or checksum: the file is the sequence of encrypted blocks of
// the plain stream, the last block filled up with zero bytes.

#include "crypt/ConvertedFile.h"
#include "crypt/MDCCryptor.h"

namespace editusr {

class CFileKey;

class COXCryptFile : public COXConvertedFile {
public:
    static constexpr uint32_t BlockSize = 32;

    COXCryptFile();
    ~COXCryptFile() override;

    // Set before the first block is read or written.
    void SetKey(const uint8_t key[COXMDCCryptor::KeySize]) { m_cryptor.SetKey(key); }
    void SetKey(const CFileKey& key);
    COXMDCCryptor& GetCryptor() { return m_cryptor; }

protected:
    void ConvertFromFile(const uint8_t* source, uint8_t* destination) override;
    void ConvertToFile(const uint8_t* source, uint8_t* destination) override;
    void ConvertFromFileBlocks(const uint8_t* source, uint8_t* destination, size_t count) override;
    void ConvertToFileBlocks(const uint8_t* source, uint8_t* destination, size_t count) override;

private:
    COXMDCCryptor m_cryptor;
};

}  // namespace editusr
