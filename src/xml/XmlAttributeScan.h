#pragma once
// What the readers and the writer of start-tag attributes share. Internal to the xml library.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xml/XmlDoc.h"
#include "xml/XmlTokenizer.h"

namespace editusr {

namespace xml {

// End of an attribute name token.
constexpr bool IsAttributeNameEnd(char16_t c) {
    return c == u'=' || IsWhite(c) || c == u'>' || c == u'/' || c == u'?';
}

// A name the writers accept: it reads back as the same single name.
inline bool IsAttributeName(std::u16string_view name) {
    if (name.empty()) return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return IsAttributeNameEnd(c) || c == u'"' || c == u'\'' || c == u'<' || c == 0;
    });
}

// A bit of a 64-bit filter over attribute names.
inline uint64_t NameBit(const char16_t* name, size_t length) {
    return uint64_t(1) << ((length * 7 + name[0] * 3 + name[length - 1]) & 63);
}

// What may follow the matched part of a searched name.
constexpr bool IsNameMatchEnd(char16_t c) {
    return c == 0 || c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

}  // namespace xml

// Where an attribute lies in a start tag; for a missing one, where a new one goes.
struct CXmlDoc::AttributeSpot {
    bool found = false;
    bool hasValue = false;  // written with '='
    size_t entry = 0;       // in m_attributes
    uint32_t nameStart = 0;
    uint32_t nameEnd = 0;
    uint32_t tokenStart = 0;  // the value as written, quotes included
    uint32_t tokenEnd = 0;
    uint32_t valueStart = 0;  // the value without its quotes
    uint32_t valueEnd = 0;
    uint32_t insertAt = 0;  // after the last attribute
};

}  // namespace editusr
