#include "xml/XmlDoc.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Text.h"
#include "xml/LargeMemory.h"
#include "xml/XmlAttributeScan.h"
#include "xml/XmlEscape.h"
#include "xml/XmlScan.h"
#include "xml/XmlTokenizer.h"

namespace editusr {

namespace {

using Record = XmlElementRecord;
using xml::AppendCData;
using xml::AppendEscaped;
using xml::IsAttributeName;
using xml::IsAttributeNameEnd;
using xml::IsNameMatchEnd;
using xml::IsNameStart;
using xml::IsTokenNameEnd;
using xml::IsWhite;
using xml::NameBit;
using xml::NextToken;
using xml::Token;

// End of a tag name as GetTagName reads it.
constexpr bool IsTagNameEnd(char16_t c) {
    return IsWhite(c) || c == u'<' || c == u'>' || c == u'=' || c == u'\\' || c == u'/' || c == u'?' || c == u'!' ||
           c == 0;
}

// A name the writers may use: it reads back as the same name and leaves the markup around it intact.
bool IsElementName(std::u16string_view name) {
    if (name.empty() || !IsNameStart(name[0])) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return IsTagNameEnd(c) || c == u'"' || c == u'\''; });
}

constexpr std::u16string_view kLineBreak = u"\r\n";

}  // namespace

CXmlDoc::CXmlDoc() {
    // A constructor that throws gets no destructor call: the text it took goes here.
    try {
        SetDocument(nullptr);
    } catch (...) {
        CLargeMemory::Free(m_text, size_t(m_capacity) * sizeof(char16_t));
        throw;
    }
}

CXmlDoc::~CXmlDoc() {
    CLargeMemory::Free(m_text, size_t(m_capacity) * sizeof(char16_t));
}

// The buffer holds `capacity` units, the terminating zero included.
void CXmlDoc::ResizeText(size_t capacity) {
    m_text = static_cast<char16_t*>(
        CLargeMemory::Reallocate(m_text, size_t(m_capacity) * sizeof(char16_t), capacity * sizeof(char16_t)));
    m_capacity = static_cast<uint32_t>(capacity);
}

bool CXmlDoc::SetDocument(const char16_t* text) {
    if (text == nullptr) return SetDocument(std::u16string_view());
    return SetDocument(std::u16string_view(text));
}

bool CXmlDoc::SetDocument(std::u16string_view text) {
    // Searched no further than one unit past the longest text: a longer one is too large either way.
    const uint32_t searched = static_cast<uint32_t>(std::min<size_t>(text.size(), size_t(kMaxDocumentLength) + 1));
    size_t length = CXmlScan::FindUnit(text.data(), 0, searched, u'\0');
    const bool tooLarge = length > kMaxDocumentLength;
    if (tooLarge) length = 0;
    if (length + 1 > m_capacity) ResizeText(length + 1);
    if (length != 0) std::memmove(m_text, text.data(), length * sizeof(char16_t));
    m_text[length] = 0;
    m_length = static_cast<uint32_t>(length);
    m_parseError.clear();
    const bool wellFormed = ParseDocument();
    if (tooLarge) m_parseError = u"Document too large";
    return wellFormed;
}

bool CXmlDoc::FillDocument(size_t length, const std::function<size_t(char16_t* buffer)>& fill) {
    const bool tooLarge = length > kMaxDocumentLength;
    const size_t room = tooLarge ? 0 : length;
    if (room + 1 > m_capacity) ResizeText(room + 1);
    size_t filled = 0;
    if (!tooLarge) {
        m_length = 0;
        filled = std::min(fill(m_text), length);  // the parse ends the text at a zero unit inside it
    }
    m_text[filled] = 0;
    m_length = static_cast<uint32_t>(filled);
    m_parseError.clear();
    const bool wellFormed = ParseDocument();
    if (tooLarge) m_parseError = u"Document too large";
    return wellFormed;
}

bool CXmlDoc::IsWellFormed() const {
    if (m_illFormed) return false;
    const uint32_t root = m_index[0].firstChild;
    return root != 0 && m_index[root].nextSibling == 0;
}

void CXmlDoc::SetFirstError(std::u16string&& message) {
    if (m_parseError.empty()) m_parseError = std::move(message);
}

void CXmlDoc::LinkAfter(uint32_t previous, uint32_t record) {
    Record& p = m_index[previous];
    Record& r = m_index[record];
    const uint32_t parent = p.Parent();
    r.SetParent(parent);
    r.prevSibling = previous;
    r.nextSibling = p.nextSibling;
    if (p.nextSibling != 0) {
        m_index[p.nextSibling].prevSibling = record;
    } else {
        m_index[m_index[parent].firstChild].prevSibling = record;
    }
    p.nextSibling = record;
}

bool CXmlDoc::TagNameMatches(const char16_t* token, size_t tokenLength, std::u16string_view name) const {
    if (name.size() < tokenLength) return false;
    if (name.size() > tokenLength && !IsNameMatchEnd(name[tokenLength])) return false;
    const std::u16string_view head = name.substr(0, tokenLength);
    if ((m_options & kOptionNoCase) != 0) return EqualsNoCase({token, tokenLength}, head);
    return std::u16string_view(token, tokenLength) == head;
}

std::u16string_view CXmlDoc::TokenName(uint32_t index) const {
    const Record& r = m_index[index];
    const uint32_t end = r.start + r.startTagLength;
    uint32_t i = r.start + 1;
    while (i < end && !IsTokenNameEnd(m_text[i])) ++i;
    return {m_text + r.start + 1, i - (r.start + 1)};
}

bool CXmlDoc::MatchesTagName(uint32_t index, std::u16string_view name) const {
    const std::u16string_view token = TokenName(index);
    return TagNameMatches(token.data(), token.size(), name);
}

void CXmlDoc::ResetPosition() {
    m_parentPos = m_currentPos = m_childPos = 0;
}

uint32_t CXmlDoc::NextChildElement(uint32_t parent, uint32_t after, std::u16string_view name) const {
    if (after == 0 ? !m_index.IsValid(parent) : !IsElement(after)) return 0;
    uint32_t r = after != 0 ? m_index[after].nextSibling : m_index[parent].firstChild;
    for (; r != 0; r = m_index[r].nextSibling)
        if (name.empty() || MatchesTagName(r, name)) return r;
    return 0;
}

bool CXmlDoc::FindElement(std::u16string_view name) {
    const uint32_t r = NextChildElement(m_parentPos, m_currentPos, name);
    if (r == 0) return false;
    m_currentPos = r;
    m_parentPos = m_index[r].Parent();
    m_childPos = 0;
    return true;
}

bool CXmlDoc::FindChildElement(std::u16string_view name) {
    if (m_currentPos == 0 && !CXmlDoc::FindElement()) return false;
    uint32_t r = m_childPos != 0 ? m_index[m_childPos].nextSibling : m_index[m_currentPos].firstChild;
    for (; r != 0; r = m_index[r].nextSibling) {
        if (name.empty() || MatchesTagName(r, name)) {
            m_childPos = r;
            return true;
        }
    }
    return false;
}

bool CXmlDoc::EnterElement() {
    if (m_currentPos == 0) return false;
    m_parentPos = m_currentPos;
    m_currentPos = m_childPos;
    m_childPos = 0;
    return true;
}

bool CXmlDoc::LeaveElement() {
    if (m_parentPos == 0) return false;
    m_childPos = m_currentPos;
    m_currentPos = m_parentPos;
    m_parentPos = m_index[m_currentPos].Parent();
    return true;
}

std::u16string CXmlDoc::GetTagName(uint32_t index) const {
    if (!IsElement(index)) return {};
    const Record& r = m_index[index];
    const uint32_t end = r.start + r.startTagLength;
    uint32_t i = r.start + 1;
    while (i < end && IsWhite(m_text[i])) ++i;
    uint32_t j = i < end ? i + 1 : i;
    while (j < end && !IsTagNameEnd(m_text[j])) ++j;
    return {m_text + i, j - i};
}

std::u16string CXmlDoc::GetElementText(uint32_t index) const {
    std::u16string text;
    ReadElementText(index, text);
    return text;
}

void CXmlDoc::ReadElementText(uint32_t index, std::u16string& out) const {
    out.clear();
    if (!IsElement(index)) return;
    const Record& r = m_index[index];
    if (r.firstChild != 0) return;
    const uint32_t contentStart = r.ContentStart();
    const uint32_t contentEnd = r.ContentEnd();
    if (contentEnd <= contentStart) return;
    const char16_t* t = m_text;
    if (std::find(t + contentStart, t + contentEnd, u'<') == t + contentEnd) {
        AppendUnescaped(out, std::u16string_view(t + contentStart, contentEnd - contentStart));
        return;
    }
    for (uint32_t pos = contentStart; pos < contentEnd;) {
        const Token k = NextToken(t, pos, m_length);
        if (k.kind == kXmlEndOfDocument || k.end > contentEnd) break;
        if (k.kind == kXmlText) {
            AppendUnescaped(out, std::u16string_view(t + k.start, k.end - k.start));
        } else if (k.kind == kXmlCData) {
            const uint32_t from = k.start + 9;  // after "<![CDATA["
            const uint32_t to = k.end - 3;      // before "]]>"
            if (from < to) out.append(t + from, to - from);
        }
        pos = k.end;
    }
}

std::u16string_view CXmlDoc::ElementTextView(uint32_t index, std::u16string& out) const {
    const Record* r = IsElement(index) ? &m_index[index] : nullptr;
    if (r != nullptr && r->firstChild == 0 && r->ContentEnd() > r->ContentStart()) {
        const std::u16string_view content(m_text + r->ContentStart(), r->ContentEnd() - r->ContentStart());
        if (std::none_of(content.begin(), content.end(), [](char16_t c) { return c == u'<' || c == u'&'; }))
            return content;
    }
    ReadElementText(index, out);
    return out;
}

// Replaces `oldLength` units at `pos`; false when the text would grow beyond kMaxDocumentLength.
bool CXmlDoc::ReplaceText(uint32_t pos, uint32_t oldLength, std::u16string_view replacement) {
    const uint64_t newLength = uint64_t(m_length) - oldLength + replacement.size();
    if (newLength > kMaxDocumentLength) return false;
    if (newLength + 1 > m_capacity) ResizeText(newLength + newLength / 2 + 128);
    if (replacement.size() != oldLength) {
        std::memmove(m_text + pos + replacement.size(), m_text + pos + oldLength,
                     (m_length - pos - oldLength + 1) * sizeof(char16_t));
    }
    std::memcpy(m_text + pos, replacement.data(), replacement.size() * sizeof(char16_t));
    m_length = static_cast<uint32_t>(newLength);
    return true;
}

// After an edit of `delta` units inside the element `index`: it and the elements enclosing it grow,
// and every element after them in document order moves, in one walk up the ancestors. Record 0 keeps
// the document length.
void CXmlDoc::GrowAndShift(uint32_t index, int32_t delta) {
    for (uint32_t a = index; a != 0;) {
        Record& rec = m_index[a];
        rec.length += static_cast<uint32_t>(delta);
        for (uint32_t s = rec.nextSibling; s != 0; s = m_index[s].nextSibling) ShiftSubtree(s, delta);
        a = rec.Parent();
    }
    m_index[0].length = m_length;
}

// Moves an element and all its descendants by `delta`.
void CXmlDoc::ShiftSubtree(uint32_t root, int32_t delta) {
    uint32_t r = root;
    for (;;) {
        Record& rec = m_index[r];
        rec.start += static_cast<uint32_t>(delta);
        if (rec.firstChild != 0) {
            r = rec.firstChild;
            continue;
        }
        while (r != root && m_index[r].nextSibling == 0) r = m_index[r].Parent();
        if (r == root) return;
        r = m_index[r].nextSibling;
    }
}

// Moves the siblings that follow the element `index`, with their descendants.
void CXmlDoc::ShiftFollowingSiblings(uint32_t index, int32_t delta) {
    for (uint32_t s = m_index[index].nextSibling; s != 0; s = m_index[s].nextSibling) ShiftSubtree(s, delta);
}

bool CXmlDoc::SetAttribute(uint32_t index, std::u16string_view name, std::u16string_view value) {
    if (!IsElement(index) || !IsAttributeName(name) || value.find(u'\0') != std::u16string_view::npos) return false;
    const AttributeSpot spot = FindAttribute(index, name);
    std::u16string& text = m_scratch;
    text.clear();
    uint32_t pos;
    uint32_t oldLength = 0;
    if (spot.found && spot.hasValue) {
        pos = spot.tokenStart;
        oldLength = spot.tokenEnd - spot.tokenStart;
    } else if (spot.found) {
        // Written without '=': the name stays and gets its value.
        pos = spot.nameEnd;
        text += u'=';
    } else {
        pos = spot.insertAt;
        text += u' ';
        text += name;
        text += u'=';
    }
    const uint32_t valueOffset = static_cast<uint32_t>(text.size());  // of the opening quote
    text += u'"';
    AppendEscaped(text, value, kEscapeQuotes);
    text += u'"';
    // A '/' right before the '>' of a start tag that is not empty (as in <a b/>) belongs to no
    // attribute; a quoted value written in front of it would turn the tag into an empty element, so it
    // goes.
    const Record& tag = m_index[index];
    const uint32_t tagEnd = tag.start + tag.startTagLength;
    const bool empty = tag.endTagLength == 0 && !tag.Has(Record::kNotEnded);
    const uint32_t slash = pos + oldLength == tagEnd - 2 && m_text[tagEnd - 2] == u'/' && !empty ? 1 : 0;
    // Written at the end of the tag, the new text lies outside any quotes and the tag keeps its extent
    // and its form. Elsewhere, in a start tag whose quotes or names read oddly, that has to be checked.
    // In an empty element whose '/' ends the value of a nameless '=' (as in <a<=b/>), a new attribute
    // still goes before the '/'.
    if (!spot.found && empty && pos == tagEnd - 1 && m_text[tagEnd - 2] == u'/') pos = tagEnd - 2;
    const bool atEnd =
        oldLength == 0 && (pos + slash == tagEnd - 1 ? !empty : pos == tagEnd - 2 && m_text[pos] == u'/');
    // In an odd start tag a new attribute may be taken in by what stands before it (as by the '=' of
    // <a b= > or an open quote): it is checked against a fresh scan.
    const bool checkNew = !spot.found && m_attributes.m_odd;
    uint32_t nameEnd = 0;
    std::u16string original;
    if (!atEnd || checkNew) original.assign(m_text + pos, oldLength + slash);
    if (!atEnd) {
        nameEnd = tag.start + 1;
        while (!IsTokenNameEnd(m_text[nameEnd])) ++nameEnd;
        if (pos < nameEnd) return false;
    }
    if (!ReplaceText(pos, oldLength + slash, text)) return false;
    const int32_t delta = static_cast<int32_t>(text.size()) - static_cast<int32_t>(oldLength + slash);
    if (!atEnd) {
        const uint32_t end = CXmlScan::FindTagEnd(m_text, nameEnd, m_length);
        const bool stillEmpty = m_text[end - 1] == u'/' && (end - 1 == nameEnd || IsWhite(m_text[end - 2]) ||
                                                            m_text[end - 2] == u'"' || m_text[end - 2] == u'\'');
        m_attributesOf = 0;
        if (end + 1 != tagEnd + static_cast<uint32_t>(delta) || m_text[end] != u'>' || stillEmpty != empty) {
            ReplaceText(pos, static_cast<uint32_t>(text.size()), original);
            return false;
        }
    }
    if (checkNew && !ReadsBackAsWritten(index, delta, pos, valueOffset, text.size())) {
        ReplaceText(pos, static_cast<uint32_t>(text.size()), original);
        m_attributesOf = 0;
        return false;
    }
    Record& r = m_index[index];
    r.startTagLength += static_cast<uint32_t>(delta);
    for (uint32_t c = r.firstChild; c != 0; c = m_index[c].nextSibling) ShiftSubtree(c, delta);
    GrowAndShift(index, delta);
    if (checkNew || m_attributesOf != index) return true;  // a checked tag has its fresh scan kept

    // Keep the attributes of this start tag in step with the text.
    const uint32_t at = pos - r.start;
    AttributeList::AttributeEntry written{};
    written.tokenStart = at + valueOffset;
    written.tokenEnd = at + static_cast<uint32_t>(text.size());
    written.valueStart = written.tokenStart + 1;
    written.valueEnd = written.tokenEnd - 1;
    written.hasValue = true;
    if (spot.found) {
        AttributeList::AttributeEntry& e = m_attributes.m_entries[spot.entry];
        written.nameStart = e.nameStart;
        written.nameEnd = e.nameEnd;
        e = written;
        const uint32_t shift = static_cast<uint32_t>(delta);
        for (size_t k = spot.entry + 1; k < m_attributes.m_entries.size(); ++k) {
            AttributeList::AttributeEntry& later = m_attributes.m_entries[k];
            later.nameStart += shift;
            later.nameEnd += shift;
            later.tokenStart += shift;
            later.tokenEnd += shift;
            later.valueStart += shift;
            later.valueEnd += shift;
        }
        if (m_attributes.m_insertAt >= at + oldLength) m_attributes.m_insertAt += shift;
    } else {
        written.nameStart = at + 1;
        written.nameEnd = at + 1 + static_cast<uint32_t>(name.size());
        m_attributes.m_entries.push_back(written);
        m_attributes.m_names |= NameBit(name.data(), name.size());
        m_attributes.m_insertAt = written.tokenEnd;
    }
    return true;
}

// Whether a fresh scan of the start tag, grown by delta, reads the attributes the tag had (the kept
// list) exactly as before, followed by the attribute just written at pos (" name=" then the quoted
// value from valueOffset, length units in all) as one more; then the fresh scan becomes the kept list.
// Not so where the new attribute would cut short an unquoted value that ran up to the '/' of the tag.
bool CXmlDoc::ReadsBackAsWritten(uint32_t index, int32_t delta, uint32_t pos, uint32_t valueOffset,
                                 size_t length) const {
    const Record& tag = m_index[index];
    AttributeList fresh;
    ScanTagText(m_text + tag.start, tag.startTagLength + static_cast<uint32_t>(delta) - 1, fresh);
    const std::vector<AttributeList::AttributeEntry>& before = m_attributes.m_entries;
    if (fresh.m_entries.size() != before.size() + 1) return false;
    const auto same = [](const AttributeList::AttributeEntry& a, const AttributeList::AttributeEntry& b) {
        return a.nameStart == b.nameStart && a.nameEnd == b.nameEnd && a.tokenStart == b.tokenStart &&
               a.tokenEnd == b.tokenEnd && a.valueStart == b.valueStart && a.valueEnd == b.valueEnd &&
               a.hasValue == b.hasValue;
    };
    if (!std::equal(before.begin(), before.end(), fresh.m_entries.begin(), same)) return false;
    const uint32_t at = pos - tag.start;
    const AttributeList::AttributeEntry& e = fresh.m_entries.back();
    if (!e.hasValue || e.nameStart != at + 1 || e.tokenStart != at + valueOffset || e.tokenEnd != at + length)
        return false;
    m_attributes = std::move(fresh);
    m_attributesOf = index;
    return true;
}

bool CXmlDoc::AddElement(std::u16string_view name, std::u16string_view value, uint32_t options) {
    uint32_t added;
    if (!AddElementUnder(m_parentPos, m_currentPos, name, value, options, added)) return false;
    m_currentPos = added;
    m_childPos = 0;
    return true;
}

bool CXmlDoc::AddChildElement(std::u16string_view name, std::u16string_view value, uint32_t options) {
    if (m_currentPos == 0) return false;
    uint32_t added;
    if (!AddElementUnder(m_currentPos, m_childPos, name, value, options, added)) return false;
    m_childPos = added;
    return true;
}

// Inserts a new element under `parent` after its child `after` (as last child when `after` is 0).
bool CXmlDoc::AddElementUnder(uint32_t parent, uint32_t after, std::u16string_view name, std::u16string_view value,
                              uint32_t options, uint32_t& added) {
    if (!IsElementName(name) || value.find(u'\0') != std::u16string_view::npos) return false;
    if ((options & kElementNoEndTag) != 0 && !value.empty()) return false;
    if (m_index.Count() >= CXmlElementIndex::kMaxRecords) return false;
    if (after != 0) parent = m_index[after].Parent();
    const bool lineBreaks = (options & kElementNoLineBreaks) == 0;

    // The element's markup.
    std::u16string& markup = m_markup;
    markup.clear();
    markup += u'<';
    markup += name;
    uint32_t endTagLength = 0;
    uint32_t startTagLength;
    if ((options & kElementNoEndTag) != 0) {
        markup += u'>';
        startTagLength = static_cast<uint32_t>(markup.size());
    } else if (value.empty()) {
        markup += (options & kElementSpacedEmpty) != 0 ? u" />" : u"/>";
        startTagLength = static_cast<uint32_t>(markup.size());
    } else {
        markup += u'>';
        startTagLength = static_cast<uint32_t>(markup.size());
        if ((options & kElementCData) != 0) {
            AppendCData(markup, value);
        } else {
            AppendEscaped(markup, value, 0);
        }
        markup += u"</";
        markup += name;
        markup += u'>';
        endTagLength = static_cast<uint32_t>(name.size() + 3);
    }
    const uint32_t elementLength = static_cast<uint32_t>(markup.size());
    if (lineBreaks) markup += kLineBreak;

    // Where it goes.
    const Record& p = m_index[parent];
    const uint32_t contentEnd = parent != 0 ? p.ContentEnd() : m_length;
    const bool parentEmpty = parent != 0 && after == 0 && p.endTagLength == 0 && !p.Has(Record::kNotEnded) &&
                             p.startTagLength >= 3 && m_text[p.start + p.startTagLength - 2] == u'/';
    const bool parentWithoutContent =
        parent != 0 && after == 0 && p.endTagLength != 0 && p.length == p.startTagLength + p.endTagLength;
    std::u16string& replacement = m_scratch;
    replacement.clear();
    uint32_t pos;
    uint32_t oldLength = 0;
    uint32_t elementStart;
    uint32_t parentNameLength = 0;
    if (parentEmpty) {
        // <P/> becomes <P>, the new element, </P>.
        const std::u16string_view parentName = TokenName(parent);
        parentNameLength = static_cast<uint32_t>(parentName.size());
        pos = p.start + p.startTagLength - 2;
        oldLength = 1;
        replacement += u'>';
        if (lineBreaks) replacement += kLineBreak;
        elementStart = pos + static_cast<uint32_t>(replacement.size());
        replacement += markup;
        replacement += u"</";
        replacement += parentName;
    } else if (parentWithoutContent) {
        pos = p.ContentStart();
        if (lineBreaks) replacement += kLineBreak;
        elementStart = pos + static_cast<uint32_t>(replacement.size());
        replacement += markup;
    } else {
        pos = after != 0 ? m_index[after].End() : contentEnd;
        uint32_t j = pos;
        while (j < contentEnd && IsWhite(m_text[j])) ++j;
        if (m_text[j] == u'<') pos = j;
        elementStart = pos;
        replacement += markup;
    }
    if (!ReplaceText(pos, oldLength, replacement)) return false;
    const int32_t delta = static_cast<int32_t>(replacement.size()) - static_cast<int32_t>(oldLength);

    // Keep the index in step.
    if (after != 0) ShiftFollowingSiblings(after, delta);
    GrowAndShift(parent, delta);
    if (parentEmpty) {
        if (m_attributesOf == parent) m_attributesOf = 0;
        Record& grown = m_index[parent];
        grown.startTagLength -= 1;
        grown.endTagLength = parentNameLength + 3;
    }
    const uint32_t record = m_index.Append();
    Record& r = m_index[record];
    r.start = elementStart;
    r.length = elementLength;
    r.startTagLength = startTagLength;
    r.endTagLength = endTagLength;
    if ((options & kElementNoEndTag) != 0) r.Set(Record::kNotEnded);
    if (after != 0) {
        LinkAfter(after, record);
    } else {
        LinkLastChild(parent, record);
    }
    added = record;
    return true;
}

}  // namespace editusr
