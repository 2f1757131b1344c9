// Reading the attributes of a start tag.

#include <bit>
#include <cassert>
#include <cstring>

#include "platform/Text.h"
#include "xml/XmlAttributeScan.h"
#include "xml/XmlDoc.h"
#include "xml/XmlTokenizer.h"

namespace editusr {

namespace {

using Record = XmlElementRecord;
using xml::IsAttributeName;
using xml::IsAttributeNameEnd;
using xml::IsNameMatchEnd;
using xml::IsWhite;
using xml::NameBit;

// Index of the first unit at most '?' in t[i, end), or end; four units a step (little-endian lanes).
// Every unit that ends a name in a start tag (white space, '=', '/', '>', '?', quotes) is one of them.
uint32_t SkipNameUnits(const char16_t* t, uint32_t i, uint32_t end) {
    constexpr uint64_t kLow = 0x0001000100010001u;
    constexpr uint64_t kHigh = 0x8000800080008000u;
    for (; i + 4 <= end; i += 4) {
        uint64_t units;
        std::memcpy(&units, t + i, sizeof units);
        // Flags the lanes below '?' + 1; the lowest flagged lane is the first such unit.
        const uint64_t below = (units - kLow * (u'?' + 1)) & ~units & kHigh;
        if (below != 0) return i + static_cast<uint32_t>(std::countr_zero(below) >> 4);
    }
    while (i < end && t[i] > u'?') ++i;
    return i;
}

}  // namespace

// Reads the start tag as tokens: the tag name, then attribute names, '=' and values (quoted, or
// after '=' up to a white character or '>'). An attribute without '=' is its own value. The scan ends
// at a token that starts with '>', '/' or '?'. The attributes found are kept, relative to the start
// of the element, until the start tag changes other than through SetAttribute.
void CXmlDoc::ScanAttributes(uint32_t index) const {
    m_attributesOf = index;
    ScanStartTag(index, m_attributes);
}

void CXmlDoc::ScanStartTag(uint32_t index, AttributeList& list) const {
    const Record& r = m_index[index];
    // Offsets are relative to the element; the '>' that ends the tag is never part of a token.
    ScanTagText(m_text + r.start, r.startTagLength - 1, list);
}

void CXmlDoc::ScanTagText(const char16_t* t, uint32_t end, AttributeList& list) {
    std::vector<AttributeList::AttributeEntry>& entries = list.m_entries;
    entries.clear();
    list.m_names = 0;
    list.m_odd = false;
    uint32_t i = 1;
    bool tagName = true;
    bool pending = false;  // an attribute name waits for its '='
    AttributeList::AttributeEntry entry{};
    list.m_insertAt = i;
    auto addPendingWithoutValue = [&]() {
        if (!pending) return;
        pending = false;
        entry.hasValue = false;
        entry.tokenStart = entry.valueStart = entry.nameStart;
        entry.tokenEnd = entry.valueEnd = entry.nameEnd;
        entries.push_back(entry);
        list.m_names |= NameBit(t + entry.nameStart, entry.nameEnd - entry.nameStart);
    };
    while (i < end) {
        const char16_t c = t[i];
        if (IsWhite(c)) {
            ++i;
            continue;
        }
        if (c == u'>' || c == u'/' || c == u'?') break;
        if (c == u'=') {
            ++i;
            while (i < end && IsWhite(t[i])) ++i;
            entry.tokenStart = entry.valueStart = i;
            if (i < end && (t[i] == u'"' || t[i] == u'\'')) {
                const char16_t quote = t[i];
                entry.valueStart = ++i;
                i = static_cast<uint32_t>(FindUnit(t, i, end, quote));
                entry.valueEnd = i;
                if (i < end)
                    ++i;
                else
                    list.m_odd = true;
            } else {
                list.m_odd = true;
                while (i < end && !IsWhite(t[i]) && t[i] != u'>') ++i;
                entry.valueEnd = i;
            }
            entry.tokenEnd = i;
            list.m_insertAt = i;
            if (pending) {
                pending = false;
                entry.hasValue = true;
                entries.push_back(entry);
                list.m_names |= NameBit(t + entry.nameStart, entry.nameEnd - entry.nameStart);
            } else {
                list.m_odd = true;
            }
            continue;
        }
        addPendingWithoutValue();
        if (c == u'"' || c == u'\'') {  // a value without a name
            list.m_odd = true;
            ++i;
            while (i < end && t[i] != c) ++i;
            if (i < end) ++i;
            list.m_insertAt = i;
            continue;
        }
        const uint32_t start = i;
        i = SkipNameUnits(t, i, end);
        while (i < end && !IsAttributeNameEnd(t[i])) ++i;
        if (tagName) {
            tagName = false;
        } else {
            pending = true;
            entry.nameStart = start;
            entry.nameEnd = i;
        }
        list.m_insertAt = i;
    }
    addPendingWithoutValue();
}

// The first attribute whose name matches; for a missing one, where a new one goes.
CXmlDoc::AttributeSpot CXmlDoc::FindAttribute(uint32_t index, std::u16string_view name) const {
    if (m_attributesOf != index) ScanAttributes(index);
    const uint32_t base = m_index[index].start;
    AttributeSpot spot;
    spot.insertAt = base + m_attributes.m_insertAt;
    // A name that holds no character at which a shorter name could match only matches itself, and
    // the filter tells at once when no attribute has it.
    if (!name.empty() && std::none_of(name.begin(), name.end(), IsNameMatchEnd) &&
        (m_attributes.m_names & NameBit(name.data(), name.size())) == 0) {
        return spot;
    }
    for (size_t k = 0; k < m_attributes.m_entries.size(); ++k) {
        const AttributeList::AttributeEntry& e = m_attributes.m_entries[k];
        const size_t n = e.nameEnd - e.nameStart;
        if (name.size() < n || (name.size() > n && !IsNameMatchEnd(name[n]))) continue;
        if (std::u16string_view(m_text + base + e.nameStart, n) != name.substr(0, n)) continue;
        spot.found = true;
        spot.entry = k;
        spot.hasValue = e.hasValue;
        spot.nameStart = base + e.nameStart;
        spot.nameEnd = base + e.nameEnd;
        spot.tokenStart = base + e.tokenStart;
        spot.tokenEnd = base + e.tokenEnd;
        spot.valueStart = base + e.valueStart;
        spot.valueEnd = base + e.valueEnd;
        break;
    }
    return spot;
}

std::u16string CXmlDoc::GetAttribute(uint32_t index, std::u16string_view name) const {
    if (!IsElement(index)) return {};
    const AttributeSpot spot = FindAttribute(index, name);
    if (!spot.found) return {};
    return UnescapeText(m_text + spot.valueStart, spot.valueEnd - spot.valueStart);
}

// The tag is walked once, name after name: white space, the expected name, '=' and '"', then the value
// up to the next '"'. Values are short, so a unit at a time finds their end sooner than a wide scan
// of the whole tag. Any form other than the writers' is left to the full scan, which these checks
// mirror: white space before each name, nothing between a name and its '=' and quote, and after the
// last value only white space up to the end of the tag (with an empty element's '/' or a
// declaration's '?'). The names are attribute names the writers accept, so none holds a unit that
// would end a name token.
bool CXmlDoc::ReadAttributesInOrder(uint32_t index, std::span<const std::u16string_view> names,
                                    std::u16string_view* values, uint64_t& escaped) const {
    if (!IsElement(index) || names.size() > 64) return false;
    const Record& r = m_index[index];
    const char16_t* t = m_text + r.start;
    const uint32_t end = r.startTagLength - 1;  // the '>'
    uint32_t i = 1;
    while (i < end && !IsAttributeNameEnd(t[i])) ++i;  // the tag name
    uint64_t references = 0;
    for (uint32_t k = 0; k < names.size(); ++k) {
        assert(IsAttributeName(names[k]));
        const uint32_t n = static_cast<uint32_t>(names[k].size());
        const uint32_t white = i;
        while (i < end && IsWhite(t[i])) ++i;
        if (i == white || end - i < n + 2) return false;
        if (!SameUnits(t + i, names[k].data(), n) || t[i + n] != u'=' || t[i + n + 1] != u'"') return false;
        const uint32_t value = i + n + 2;
        bool reference = false;
        for (i = value; i < end && t[i] != u'"'; ++i) reference |= t[i] == u'&';
        if (i == end) return false;  // never closed
        if (reference) references |= uint64_t(1) << k;
        values[k] = std::u16string_view(t + value, i - value);
        ++i;  // the closing quote
    }
    while (i < end && IsWhite(t[i])) ++i;
    if (i < end && (t[i] == u'/' || t[i] == u'?')) {
        ++i;
        while (i < end && IsWhite(t[i])) ++i;
    }
    escaped = references;
    return i == end;
}

}  // namespace editusr
