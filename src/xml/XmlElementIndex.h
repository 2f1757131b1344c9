#pragma once
// The element index of an XML document: element records stored in segments of 65,536 records, so
// growing the index never moves the records of a full segment. The table of segments is sized for
// the text at the start, so it never moves either: records already made can be read by other threads
// while the index grows (see CXmlParseWatch).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace editusr {

// Where one element lies in the document text and how it is linked to its relatives.
struct XmlElementRecord {
    static constexpr uint32_t kIndexMask = (1u << 29) - 1;
    static constexpr uint32_t kFirstChild = 1u << 29;     // the first child of its parent
    static constexpr uint32_t kNotEnded = 1u << 30;       // the element has no end tag
    static constexpr uint32_t kContainsError = 1u << 31;  // an error was met inside the element

    uint32_t start;           // offset of the '<' of the start tag
    uint32_t length;          // from start through the end of the end tag (or of the start tag)
    uint32_t startTagLength;  // the start tag including '<' and '>'
    uint32_t endTagLength;    // 0 for <name/> and for an element without end tag
    uint32_t parentAndFlags;  // enclosing element (0 at document level) and the flags above
    uint32_t firstChild;      // 0 when the element has no child elements
    uint32_t nextSibling;     // 0 for the last child
    uint32_t prevSibling;     // for the first child: the last child of the same parent

    uint32_t Parent() const { return parentAndFlags & kIndexMask; }
    void SetParent(uint32_t parent) { parentAndFlags = (parentAndFlags & ~kIndexMask) | parent; }
    bool Has(uint32_t flag) const { return (parentAndFlags & flag) != 0; }
    void Set(uint32_t flag) { parentAndFlags |= flag; }
    void Clear(uint32_t flag) { parentAndFlags &= ~flag; }
    uint32_t ContentStart() const { return start + startTagLength; }
    uint32_t ContentEnd() const { return start + length - endTagLength; }
    uint32_t End() const { return start + length; }
};

class CXmlElementIndex {
public:
    static constexpr uint32_t kSegmentShift = 16;
    static constexpr uint32_t kSegmentSize = 1u << kSegmentShift;  // records per segment
    static constexpr uint32_t kMaxRecords = XmlElementRecord::kIndexMask;

    CXmlElementIndex() = default;
    ~CXmlElementIndex();
    CXmlElementIndex(const CXmlElementIndex&) = delete;
    CXmlElementIndex& operator=(const CXmlElementIndex&) = delete;

    // Keeps record 0 only, zeroed; sizes the first segment for `expected` records and the segment
    // table for the most records a text of textLength units can hold.
    void Reset(uint32_t expected, uint32_t textLength);
    // Appends a zeroed record and returns its index; 0 when the index is full.
    uint32_t Append();

    XmlElementRecord& operator[](uint32_t index) {
        return m_segments[index >> kSegmentShift][index & (kSegmentSize - 1)];
    }
    const XmlElementRecord& operator[](uint32_t index) const {
        return m_segments[index >> kSegmentShift][index & (kSegmentSize - 1)];
    }

    uint32_t Count() const { return m_count.load(std::memory_order_relaxed); }
    bool IsValid(uint32_t index) const { return index < Count(); }
    // Bytes allocated for records.
    size_t AllocatedBytes() const { return size_t(m_capacity) * sizeof(XmlElementRecord); }

private:
    bool Grow();
    void ResizeFirstSegment(uint32_t records);

    std::vector<XmlElementRecord*> m_segments;
    // Atomic because a reader may test an index against it while the parse appends.
    std::atomic<uint32_t> m_count = 0;
    uint32_t m_capacity = 0;  // records allocated over all segments
};

}  // namespace editusr
