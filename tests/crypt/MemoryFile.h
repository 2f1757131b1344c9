#pragma once
// A file held in memory for the container tests: it records every write, so that two containers can
// be compared block by block, and it can be told to fail writes from a given byte count on.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/File.h"

namespace editusr::test {

class CMemoryFile : public CFile {
public:
    struct BlockWrite {
        int64_t offset;
        std::vector<uint8_t> bytes;
        bool operator==(const BlockWrite&) const = default;
    };

    std::vector<uint8_t> m_data;
    int64_t m_position = 0;
    std::vector<BlockWrite> m_writes;  // every write, cut into 32-byte pieces at their offsets
    int64_t m_failWritesAt = -1;       // a write reaching past this length fails (disk full)

    size_t Read(void* buffer, size_t count) override {
        if (m_position >= static_cast<int64_t>(m_data.size())) return 0;
        size_t n = std::min(count, m_data.size() - static_cast<size_t>(m_position));
        std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += static_cast<int64_t>(n);
        return n;
    }
    bool Write(const void* buffer, size_t count) override {
        if (m_failWritesAt >= 0 && m_position + static_cast<int64_t>(count) > m_failWritesAt) return Fail(ENOSPC);
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (size_t i = 0; i < count; i += 32)
            m_writes.push_back({m_position + static_cast<int64_t>(i),
                                std::vector<uint8_t>(bytes + i, bytes + std::min(count, i + 32))});
        if (m_data.size() < m_position + count) m_data.resize(m_position + count);
        std::memcpy(m_data.data() + m_position, bytes, count);
        m_position += static_cast<int64_t>(count);
        return true;
    }
    int64_t Seek(int64_t offset, SeekPosition from) override {
        int64_t base = from == begin ? 0 : from == current ? m_position : static_cast<int64_t>(m_data.size());
        if (base + offset < 0) {
            Fail(EINVAL);
            return -1;
        }
        return m_position = base + offset;
    }
    int64_t GetLength() const override { return static_cast<int64_t>(m_data.size()); }
    int64_t GetPosition() const override { return m_position; }
    bool SetLength(int64_t length) override {
        m_data.resize(static_cast<size_t>(length));
        return true;
    }
    bool Flush() override { return true; }
    bool Close() override { return true; }
    void Abort() override {}
};

}  // namespace editusr::test
