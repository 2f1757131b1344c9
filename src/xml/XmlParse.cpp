// The parse of a document text into the element index: one pass over the text, one record per
// element, no strings made unless an error is met.

#include <string>
#include <string_view>
#include <utility>

#include "platform/Text.h"
#include "xml/XmlDoc.h"
#include "xml/XmlScan.h"
#include "xml/XmlTokenizer.h"

namespace editusr {

namespace {

using Record = XmlElementRecord;
using xml::NextToken;
using xml::Token;

std::u16string Quoted(std::u16string_view name) {
    std::u16string s;
    s.reserve(name.size() + 2);
    s += u'\'';
    s += name;
    s += u'\'';
    return s;
}

}  // namespace

void CXmlDoc::LinkLastChild(uint32_t parent, uint32_t record) {
    Record& p = m_index[parent];
    Record& r = m_index[record];
    r.SetParent(parent);
    if (p.firstChild == 0) {
        p.firstChild = record;
        r.prevSibling = record;
        r.nextSibling = 0;
        r.Set(Record::kFirstChild);
        return;
    }
    Record& first = m_index[p.firstChild];
    const uint32_t last = first.prevSibling;
    m_index[last].nextSibling = record;
    r.prevSibling = last;
    r.nextSibling = 0;
    first.prevSibling = record;
}

// Closes the open elements from m_open[from] inward as not ended. Each one keeps only its start tag
// and its children follow it as siblings, so all of them end up, in document order, as children of
// the parent of m_open[from].
void CXmlDoc::CloseNotEnded(size_t from) {
    m_illFormed = true;
    const uint32_t outer = m_open[from].record;
    const uint32_t parent = m_index[outer].Parent();
    bool error = false;
    for (size_t i = m_open.size(); i-- > from;) {
        Record& r = m_index[m_open[i].record];
        if (error) r.Set(Record::kContainsError);
        if (r.Has(Record::kContainsError)) error = true;
    }
    if (error) m_index[parent].Set(Record::kContainsError);
    uint32_t last = outer;
    for (size_t i = from; i < m_open.size(); ++i) {
        Record& r = m_index[m_open[i].record];
        r.length = r.startTagLength;
        r.endTagLength = 0;
        r.Set(Record::kNotEnded);
        uint32_t child = r.firstChild;
        r.firstChild = 0;
        while (child != 0) {
            Record& c = m_index[child];
            const uint32_t next = c.nextSibling;
            c.SetParent(parent);
            c.Clear(Record::kFirstChild);
            m_index[last].nextSibling = child;
            c.prevSibling = last;
            last = child;
            child = next;
        }
    }
    m_index[last].nextSibling = 0;
    m_index[m_index[parent].firstChild].prevSibling = last;
    DropOpen(from);
}

void CXmlDoc::Report(CXmlParseWatch& watch, uint32_t record, uint32_t position) const {
    CXmlParseWatch::Ended ended{record, {}};
    for (size_t i = 0; i < watch.Depth(); ++i) ended.outer[i] = m_open[i].record;
    watch.Report(ended, position);
}

bool CXmlDoc::OpenNameMatches(const OpenElement& open, std::u16string_view endName) const {
    return TagNameMatches(m_text + open.nameStart, open.nameEnd - open.nameStart, endName);
}

// The number of open elements up to and including the innermost one that the end tag closes; 0 when
// it closes none. A walk outward is made only when one of them matches, so that end tags that match
// nothing cost no more than the others however many elements are open.
size_t CXmlDoc::FindOpenElement(std::u16string_view endName) {
    size_t match = m_open.size();
    if (match == 0 || OpenNameMatches(m_open.back(), endName)) return match;
    for (; m_namedOpen < m_open.size(); ++m_namedOpen) {
        const OpenElement& open = m_open[m_namedOpen];
        m_openNames.Add({m_text + open.nameStart, open.nameEnd - open.nameStart});
    }
    if (!m_openNames.AnyMatches(endName)) return 0;
    while (match > 0 && !OpenNameMatches(m_open[match - 1], endName)) --match;
    return match;
}

// Keeps the first `size` open elements.
void CXmlDoc::DropOpen(size_t size) {
    for (; m_namedOpen > size; --m_namedOpen) {
        const OpenElement& open = m_open[m_namedOpen - 1];
        m_openNames.Remove({m_text + open.nameStart, open.nameEnd - open.nameStart});
    }
    m_open.resize(size);
}

bool CXmlDoc::ParseDocument() {
    CXmlParseWatch* watch = std::exchange(m_watch, nullptr);
    if (watch == nullptr) return Parse(nullptr);
    try {
        const bool wellFormed = Parse(watch);
        watch->Finish(wellFormed);
        return wellFormed;
    } catch (...) {
        watch->Abandon();
        throw;
    }
}

bool CXmlDoc::Parse(CXmlParseWatch* watch) {
    m_parentPos = m_currentPos = m_childPos = 0;
    m_parseError.clear();
    m_illFormed = false;
    m_attributesOf = 0;
    // A watched parse starts with a whole segment, so that the records a reader may be reading never move.
    m_index.Reset(watch ? CXmlElementIndex::kSegmentSize : m_length / 64 + 8, m_length);
    if (m_text[0] == 0) m_length = 0;
    if (m_length == 0) {
        m_parseError = u"Empty document";
        return false;
    }
    m_open.clear();
    m_openNames.Clear((m_options & kOptionNoCase) != 0);
    m_namedOpen = 0;
    const char16_t* t = m_text;
    uint32_t parent = 0;  // where the next element goes
    uint32_t pos = 0;
    for (;;) {
        pos = CXmlScan::FindMarkup(t, pos, m_length);
        if (t[pos] == 0) {
            m_length = pos;  // a text read from a file may hold a zero unit, where it ends
            break;
        }
        const Token k = NextToken(t, pos, m_length);
        if (k.kind == kXmlStartTag) {
            const uint32_t record = m_index.Append();
            if (record == 0) {
                // Unreachable below kMaxDocumentLength; keep the index consistent regardless.
                m_illFormed = true;
                pos = k.end;
                continue;
            }
            Record& r = m_index[record];
            r.start = pos;
            r.startTagLength = k.end - pos;
            LinkLastChild(parent, record);
            if (k.empty) {
                r.length = r.startTagLength;
                if (watch && m_open.size() == watch->Depth() && !m_illFormed) Report(*watch, record, k.end);
            } else {
                m_open.push_back({record, pos + 1, k.nameEnd});
                parent = record;
            }
        } else if (k.kind == kXmlEndTag) {
            const std::u16string_view endName(t + pos + 2, k.nameEnd - (pos + 2));
            const size_t match = FindOpenElement(endName);
            if (match == 0) {
                m_illFormed = true;
                m_index[parent].Set(Record::kContainsError);
                if (m_parseError.empty()) {
                    m_parseError = u"No start tag for end tag " + Quoted(endName) + u" at offset " + DecimalText(pos);
                }
            } else {
                const size_t matched = match - 1;
                if (matched + 1 < m_open.size()) {
                    const OpenElement& inner = m_open.back();
                    if (m_parseError.empty()) {
                        m_parseError = u"End tag " + Quoted(endName) + u" at offset " + DecimalText(pos + 1) +
                                       u" does not match start tag " +
                                       Quoted({t + inner.nameStart, inner.nameEnd - inner.nameStart}) + u" at offset " +
                                       DecimalText(m_index[inner.record].start);
                    }
                    CloseNotEnded(matched + 1);
                }
                const uint32_t record = m_open[matched].record;
                Record& r = m_index[record];
                r.length = k.end - r.start;
                r.endTagLength = k.end - pos;
                DropOpen(matched);
                if (watch && matched == watch->Depth() && !m_illFormed) Report(*watch, record, k.end);
                parent = m_open.empty() ? 0 : m_open.back().record;
            }
        } else if (k.kind == kXmlError) {
            m_illFormed = true;
            m_index[parent].Set(Record::kContainsError);
            if (m_parseError.empty()) m_parseError = TokenMessage(k);
        }
        pos = k.end;
    }
    if (!m_open.empty()) {
        const OpenElement& inner = m_open.back();
        if (m_parseError.empty()) {
            m_parseError = u"Element " + Quoted({t + inner.nameStart, inner.nameEnd - inner.nameStart}) +
                           u" at offset " + DecimalText(m_index[inner.record].start) + u" not ended";
        }
        CloseNotEnded(0);
    }
    Record& document = m_index[0];
    document.length = m_length;
    if (document.firstChild == 0) {
        m_parseError = u"No root element";
    } else if (m_index[document.firstChild].nextSibling != 0) {
        m_parseError = u"Root element has sibling";
    }
    return IsWellFormed();
}

}  // namespace editusr
