/*
 * Binds the 32-byte block cipher to the block-converting file, whose conversion calls, for single
 * blocks and for runs, go to one cryptor.
 */
#include "crypt/CryptFile.h"

#include "crypt/FileKey.h"

namespace editusr {

COXCryptFile::COXCryptFile() : COXConvertedFile(BlockSize) {}

// Closing here, while m_cryptor and this class's overrides still exist, lets the last block be
// converted; by the time the base destructor runs they are gone.
COXCryptFile::~COXCryptFile() {
    CloseAttached();
}

void COXCryptFile::SetKey(const CFileKey& key) {
    m_cryptor.SetKey(key.GetData());
}

void COXCryptFile::ConvertFromFile(const uint8_t* source, uint8_t* destination) {
    m_cryptor.DecodeBlock(source, destination);
}

void COXCryptFile::ConvertToFile(const uint8_t* source, uint8_t* destination) {
    m_cryptor.EncodeBlock(source, destination);
}

void COXCryptFile::ConvertFromFileBlocks(const uint8_t* source, uint8_t* destination, size_t count) {
    m_cryptor.DecodeBlocks(source, destination, count);
}

void COXCryptFile::ConvertToFileBlocks(const uint8_t* source, uint8_t* destination, size_t count) {
    m_cryptor.EncodeBlocks(source, destination, count);
}

}  // namespace editusr
