#include "xml/XmlElementIndex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace editusr {

namespace {

constexpr uint32_t kMinFirstSegment = 16;

}  // namespace

CXmlElementIndex::~CXmlElementIndex() {
    for (XmlElementRecord* segment : m_segments) std::free(segment);
}

void CXmlElementIndex::Reset(uint32_t expected) {
    const uint32_t wanted = std::clamp(expected, kMinFirstSegment, kSegmentSize);
    if (m_segments.empty() || (m_segments.size() == 1 && m_capacity < wanted)) {
        void* grown = std::realloc(m_segments.empty() ? nullptr : m_segments[0], wanted * sizeof(XmlElementRecord));
        if (grown == nullptr) throw std::bad_alloc();
        if (m_segments.empty()) {
            m_segments.push_back(nullptr);
        }
        m_segments[0] = static_cast<XmlElementRecord*>(grown);
        m_capacity = wanted;
    }
    m_count = 1;
    std::memset(&m_segments[0][0], 0, sizeof(XmlElementRecord));
}

// The first segment grows by half of the records in use until it is full; after that the index grows
// by whole segments, so no full segment is ever copied.
bool CXmlElementIndex::Grow() {
    if (m_capacity < kSegmentSize) {
        const uint32_t wanted = std::min(kSegmentSize, m_capacity + std::max(m_count / 2, kMinFirstSegment));
        void* grown = std::realloc(m_segments[0], wanted * sizeof(XmlElementRecord));
        if (grown == nullptr) throw std::bad_alloc();
        m_segments[0] = static_cast<XmlElementRecord*>(grown);
        m_capacity = wanted;
        return true;
    }
    if (m_capacity >= kMaxRecords) return false;
    void* segment = std::malloc(size_t(kSegmentSize) * sizeof(XmlElementRecord));
    if (segment == nullptr) throw std::bad_alloc();
    m_segments.push_back(static_cast<XmlElementRecord*>(segment));
    m_capacity += kSegmentSize;
    return true;
}

uint32_t CXmlElementIndex::Append() {
    if (m_count == m_capacity && !Grow()) return 0;
    if (m_count >= kMaxRecords) return 0;
    const uint32_t index = m_count++;
    std::memset(&(*this)[index], 0, sizeof(XmlElementRecord));
    return index;
}

}  // namespace editusr
