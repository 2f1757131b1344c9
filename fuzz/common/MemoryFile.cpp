/*
 * Runs plain bytes through COXCryptFile into a CMemoryFile and returns what was written there, so
 * fuzz targets can hand readers encrypted input.
 */
#include "common/MemoryFile.h"

#include "crypt/CryptFile.h"
#include "crypt/FileKey.h"

namespace editusr::fuzz {

std::vector<uint8_t> EncryptedFile(const std::vector<uint8_t>& plain) {
    CMemoryFile encrypted;
    COXCryptFile crypt;
    crypt.SetKey(CFileKey::Current());
    crypt.Attach(encrypted, CFile::modeWrite);
    crypt.Write(plain.data(), plain.size());
    const uint8_t zeros[COXCryptFile::BlockSize] = {};
    crypt.Write(zeros, sizeof zeros);
    crypt.Abort();
    return encrypted.Bytes();
}

}  // namespace editusr::fuzz
