/*
 * Keeps a byte block with one mark per byte, so that data written in pieces can be completed from
 * another source without being overwritten.
 */
#include "crypt/WatchBuffer.h"

#include <algorithm>
#include <cstring>

namespace editusr {

COXWatchBuffer::COXWatchBuffer(uint32_t size) : m_size(size), m_data(size, 0), m_marks(size, 0) {}

void COXWatchBuffer::Write(uint32_t offset, const void* bytes, uint32_t count) {
    if (count == 0) return;
    std::memcpy(m_data.data() + offset, bytes, count);
    if (m_written == m_size) return;
    for (uint32_t i = offset; i < offset + count; ++i) {
        // Counts a byte only when first marked: writes to 0-3 and 2-5 give 6, not 8.
        m_written += m_marks[i] == 0;
        m_marks[i] = 1;
    }
}

void COXWatchBuffer::FillUnwritten(const uint8_t* source, uint32_t count) {
    count = std::min(count, m_size);
    // Filled bytes stay unmarked, so a later call takes them from source again.
    for (uint32_t i = 0; i < count; ++i)
        if (m_marks[i] == 0) m_data[i] = source[i];
}

void COXWatchBuffer::ResetMarks() {
    if (m_written == 0) return;
    std::fill(m_marks.begin(), m_marks.end(), 0);
    m_written = 0;
}

void COXWatchBuffer::Clear() {
    std::fill(m_data.begin(), m_data.end(), 0);
    ResetMarks();
}

}  // namespace editusr
