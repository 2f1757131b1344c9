#pragma once
// A file held in memory for the fuzz targets: what the program reads from disk, without a disk.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/File.h"

namespace editusr::fuzz {

// A file held in memory.
class CMemoryFile : public CFile {
public:
    explicit CMemoryFile(std::vector<uint8_t> bytes = {}) : m_bytes(std::move(bytes)) { m_path = u"memory.rtusers"; }

    bool Open(const std::u16string&, unsigned, CFileException* error = nullptr) override {
        Fail(ENOENT);
        if (error) *error = m_lastError;
        return false;
    }
    size_t Read(void* buffer, size_t count) override {
        if (m_position >= m_bytes.size()) return 0;
        count = std::min(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        return count;
    }
    bool Write(const void* buffer, size_t count) override {
        if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
        if (count != 0) std::memcpy(m_bytes.data() + m_position, buffer, count);
        m_position += count;
        return true;
    }
    int64_t Seek(int64_t offset, SeekPosition from) override {
        const int64_t base = from == begin ? 0 : from == current ? GetPosition() : GetLength();
        if (offset < -base || offset > (int64_t(1) << 40)) {
            Fail(EINVAL);
            return -1;
        }
        m_position = static_cast<size_t>(base + offset);
        return base + offset;
    }
    int64_t GetLength() const override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t GetPosition() const override { return static_cast<int64_t>(m_position); }
    bool SetLength(int64_t length) override {
        m_bytes.resize(static_cast<size_t>(length));
        return true;
    }
    bool Flush() override { return true; }
    bool Close() override { return true; }
    void Abort() override {}

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

// The bytes as the plain stream of an encrypted file, written as the program writes one (with the
// current file key and a block of zeros after them).
std::vector<uint8_t> EncryptedFile(const std::vector<uint8_t>& plain);

}  // namespace editusr::fuzz
