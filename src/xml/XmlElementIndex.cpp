#include "xml/XmlElementIndex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "xml/LargeMemory.h"

namespace editusr {

namespace {

constexpr uint32_t kMinFirstSegment = 16;
constexpr size_t kRecordBytes = sizeof(XmlElementRecord);

}  // namespace

CXmlElementIndex::~CXmlElementIndex() {
    for (size_t i = 0; i < m_segments.size(); ++i) {
        CLargeMemory::Free(m_segments[i], (i == 0 ? std::min(m_capacity, kSegmentSize) : kSegmentSize) * kRecordBytes);
    }
}

void CXmlElementIndex::ResizeFirstSegment(uint32_t records) {
    void* grown = CLargeMemory::Reallocate(m_segments.empty() ? nullptr : m_segments[0], m_capacity * kRecordBytes,
                                           records * kRecordBytes);
    if (m_segments.empty()) m_segments.push_back(nullptr);
    m_segments[0] = static_cast<XmlElementRecord*>(grown);
    m_capacity = records;
}

void CXmlElementIndex::Reset(uint32_t expected, uint32_t textLength) {
    const uint32_t wanted = std::clamp(expected, kMinFirstSegment, kSegmentSize);
    // Every element takes at least three units ("<a>"); record 0 stands for the document.
    const uint32_t most = std::min(textLength / 3 + 1, kMaxRecords);
    m_segments.reserve((most >> kSegmentShift) + 1);
    if (m_segments.empty() || (m_segments.size() == 1 && m_capacity < wanted)) ResizeFirstSegment(wanted);
    m_count.store(1, std::memory_order_relaxed);
    std::memset(&m_segments[0][0], 0, sizeof(XmlElementRecord));
}

// The first segment grows by half of the records in use until it is full; after that the index grows
// by whole segments, so no full segment is ever copied.
bool CXmlElementIndex::Grow() {
    if (m_capacity < kSegmentSize) {
        ResizeFirstSegment(std::min(kSegmentSize, m_capacity + std::max(Count() / 2, kMinFirstSegment)));
        return true;
    }
    if (m_capacity >= kMaxRecords) return false;
    m_segments.reserve(m_segments.size() + 1);
    void* segment = CLargeMemory::Reallocate(nullptr, 0, kSegmentSize * kRecordBytes);
    m_segments.push_back(static_cast<XmlElementRecord*>(segment));
    m_capacity += kSegmentSize;
    return true;
}

uint32_t CXmlElementIndex::Append() {
    const uint32_t index = Count();
    if (index == m_capacity && !Grow()) return 0;
    if (index >= kMaxRecords) return 0;
    std::memset(&(*this)[index], 0, sizeof(XmlElementRecord));
    m_count.store(index + 1, std::memory_order_relaxed);
    return index;
}

}  // namespace editusr
