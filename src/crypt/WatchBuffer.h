#pragma once
// One block of bytes that remembers which of them were written since the marks were last reset.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace editusr {

class COXWatchBuffer {
public:
    explicit COXWatchBuffer(uint32_t size);

    uint32_t GetSize() const { return m_size; }
    uint8_t* GetData() { return m_data.data(); }
    const uint8_t* GetData() const { return m_data.data(); }

    // Copies count bytes to offset and marks them written. The range must lie inside the block.
    void Write(uint32_t offset, const void* bytes, uint32_t count);
    bool IsWritten(uint32_t index) const { return m_marks[index] != 0; }
    bool IsAnyWritten() const { return m_written > 0; }
    bool IsAllWritten() const { return m_written == m_size; }
    // Takes from source every byte among the first count that is not marked written.
    void FillUnwritten(const uint8_t* source, uint32_t count);
    void ResetMarks();
    // Data and marks to zero.
    void Clear();

private:
    uint32_t m_size;
    uint32_t m_written = 0;  // bytes marked
    std::vector<uint8_t> m_data;
    std::vector<uint8_t> m_marks;
};

}  // namespace editusr
