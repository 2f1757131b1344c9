#pragma once
// An XML document held as one UTF-16 text plus an index of its elements: parsing, navigation by a
// parent, current and child position, reading of names, texts and attributes, editing and output.
// All offsets and lengths count UTF-16 units of the document text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xml/XmlElementIndex.h"
#include "xml/XmlOpenNames.h"
#include "xml/XmlParseWatch.h"

namespace editusr {

// Kinds of the tokens the markup is split into.
enum XmlTokenKind : int {
    kXmlEndTag = 0,
    kXmlStartTag = 1,  // also <name/>
    kXmlText = 2,      // holds at least one non-white character
    kXmlWhitespace = 4,
    kXmlCData = 8,
    kXmlProcessingInstruction = 16,
    kXmlComment = 32,
    kXmlDoctype = 64,  // document type, or a markup declaration <!E..., <!A..., <!N...
    kXmlError = -1,
    kXmlEndOfDocument = -2,
};

class CXmlDoc {
public:
    // Options of AddElement and AddChildElement.
    enum ElementOption : uint32_t {
        kElementCData = 1,         // the value is written as CDATA sections
        kElementNoLineBreaks = 2,  // no line break after the element
        kElementSpacedEmpty = 4,   // an element without value is written <name />
        kElementNoEndTag = 16,     // <name> without end tag; refused together with a value
    };
    // Options of EscapeText.
    enum EscapeOption : uint32_t {
        kEscapeQuotes = 1,          // also ' and " (attribute values)
        kEscapeKeepReferences = 2,  // an existing entity or character reference is copied unchanged
    };
    // Option word: tag names are matched without regard to letter case.
    static constexpr uint32_t kOptionNoCase = 8;
    // Longest document text the engine holds.
    static constexpr uint32_t kMaxDocumentLength = (1u << 30) - 1;

    CXmlDoc();
    virtual ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    // Replaces the document text (up to its first zero unit; null = empty), clears the parse error
    // and parses. Returns IsWellFormed().
    bool SetDocument(const char16_t* text);
    bool SetDocument(std::u16string_view text);
    // As SetDocument for a text made in place instead of copied in: fill gets a buffer of length
    // units, writes the text into it and returns how many units it wrote.
    bool FillDocument(size_t length, const std::function<size_t(char16_t* buffer)>& fill);
    // Builds the element index from the document text. Returns IsWellFormed().
    bool ParseDocument();
    // The next parse, whichever call makes it, reports to `watch` while it runs and ends the watch
    // when it is over.
    void WatchNextParse(CXmlParseWatch* watch) { m_watch = watch; }
    // No error met by the last parse, a root element and no second element at document level.
    bool IsWellFormed() const;
    // The first error of the last parse ("Empty document" for a new document), or "".
    const std::u16string& GetParseError() const { return m_parseError; }
    // The document text as it stands; valid until the next change of the document.
    std::u16string_view GetDocument() const { return {m_text, m_length}; }

    uint32_t GetOptions() const { return m_options; }
    void SetOptions(uint32_t options) { m_options = options; }

    // Navigation. Record indexes are 0 for "none"; record 0 stands for the document.
    void ResetPosition();
    virtual bool FindElement(std::u16string_view name = {});
    virtual bool FindChildElement(std::u16string_view name = {});
    bool EnterElement();
    bool LeaveElement();
    uint32_t GetParentPosition() const { return m_parentPos; }
    uint32_t GetCurrentPosition() const { return m_currentPos; }
    uint32_t GetChildPosition() const { return m_childPos; }

    // Reading. An index that names no element gives "".
    std::u16string GetTagName(uint32_t index) const;
    std::u16string GetTagName() const { return GetTagName(m_currentPos); }
    std::u16string GetElementText(uint32_t index) const;
    std::u16string GetElementText() const { return GetElementText(m_currentPos); }
    // GetElementText into `out`, whose storage is reused.
    void ReadElementText(uint32_t index, std::u16string& out) const;
    // The same as a view: of the document when the text is written plainly (no markup, no reference),
    // else of `out`, into which it is read.
    std::u16string_view ElementTextView(uint32_t index, std::u16string& out) const;
    std::u16string GetAttribute(uint32_t index, std::u16string_view name) const;
    std::u16string GetAttribute(std::u16string_view name) const { return GetAttribute(m_currentPos, name); }
    // Calls visit(name, escapedValue) for every attribute of the element's start tag in the order
    // written; a name written twice comes twice. The value is the text as written: UnescapeInto gives
    // what GetAttribute would. One pass over the tag, for readers that want many attributes of one
    // element.
    template <class Visitor>
    void ForEachAttribute(uint32_t index, Visitor&& visit) const {
        if (!IsElement(index)) return;
        if (m_attributesOf != index) ScanAttributes(index);
        VisitAttributes(index, m_attributes, visit);
    }

    // Reading one parsed document from several threads at once: these change no position and no
    // cached state, as long as nothing edits the document meanwhile.
    //
    // The attributes of one start tag, kept by the caller so that its storage is reused.
    class AttributeList {
    private:
        friend class CXmlDoc;
        // One attribute of a start tag, offsets relative to the element's start.
        struct AttributeEntry {
            uint32_t nameStart;
            uint32_t nameEnd;
            uint32_t tokenStart;  // the value as written, quotes included
            uint32_t tokenEnd;
            uint32_t valueStart;  // the value without its quotes
            uint32_t valueEnd;
            bool hasValue;  // written with '='
        };
        std::vector<AttributeEntry> m_entries;
        uint32_t m_insertAt = 0;  // where a new attribute goes
        uint64_t m_names = 0;     // filter: one bit per name hash
        // The tag holds more than name="value" pairs and bare names (a nameless or unquoted value, a
        // quote never closed): where a new attribute would read back has to be checked.
        bool m_odd = false;
    };
    // ForEachAttribute with the caller's list.
    template <class Visitor>
    void ForEachAttribute(uint32_t index, AttributeList& list, Visitor&& visit) const {
        if (!IsElement(index)) return;
        ScanStartTag(index, list);
        VisitAttributes(index, list, visit);
    }
    // The quick read of a start tag in the form the writers give it: the tag name, then exactly the
    // attributes `names` (at most 64, each a name SetAttribute accepts) in that order, each after white
    // space as name="value", each value in double quotes. True with each value as written, still
    // escaped, in values[k], and bit k of `escaped` set when that value holds an '&'. False for a start
    // tag of any other form, which ForEachAttribute reads; `values` then holds nothing of use.
    bool ReadAttributesInOrder(uint32_t index, std::span<const std::u16string_view> names, std::u16string_view* values,
                               uint64_t& escaped) const;
    // The first child of `parent` after its child `after` (0: from the first child) whose name
    // matches as FindElement matches; 0 when there is none.
    uint32_t NextChildElement(uint32_t parent, uint32_t after, std::u16string_view name) const;
    // Whether the element's name matches as FindElement matches.
    bool MatchesTagName(uint32_t index, std::u16string_view name) const;

    // Editing. Failures leave the text and the positions unchanged. Names that would not read back
    // as the same single name (empty, or holding white space, quotes or markup characters; element
    // names must also start like a start tag's name) are refused, and so are values holding a zero
    // unit, which ends a document text.
    bool SetAttribute(uint32_t index, std::u16string_view name, std::u16string_view value);
    bool SetAttribute(std::u16string_view name, std::u16string_view value) {
        return SetAttribute(m_currentPos, name, value);
    }
    // Adds an element after the current one (as last child of the parent position when there is no
    // current element); it becomes the current element. An empty value means no content.
    virtual bool AddElement(std::u16string_view name, std::u16string_view value = {}, uint32_t options = 0);
    // Adds an element under the current one, after the child position; it becomes the child position.
    virtual bool AddChildElement(std::u16string_view name, std::u16string_view value = {}, uint32_t options = 0);

    // Text helpers.
    static std::u16string UnescapeText(const char16_t* text, size_t length);
    static std::u16string UnescapeText(std::u16string_view text) { return UnescapeText(text.data(), text.size()); }
    // UnescapeText into `out`, whose storage is reused.
    static void UnescapeInto(std::u16string& out, std::u16string_view text);
    static std::u16string EscapeText(std::u16string_view text, uint32_t options = 0);
    static std::u16string EncodeCData(std::u16string_view text);

    // The record of an element (record 0: the document); null for an index that names no record.
    const XmlElementRecord* GetElementRecord(uint32_t index) const {
        return m_index.IsValid(index) ? &m_index[index] : nullptr;
    }
    // Size of the index: element records in use (with record 0) and bytes allocated for them.
    uint32_t GetRecordCount() const { return m_index.Count(); }
    size_t GetIndexBytes() const { return m_index.AllocatedBytes(); }

private:
    struct OpenElement {
        uint32_t record;
        uint32_t nameStart;
        uint32_t nameEnd;
    };
    struct AttributeSpot;

    bool IsElement(uint32_t index) const { return index != 0 && m_index.IsValid(index); }
    bool Parse(CXmlParseWatch* watch);
    void Report(CXmlParseWatch& watch, uint32_t record, uint32_t position) const;
    bool TagNameMatches(const char16_t* token, size_t tokenLength, std::u16string_view name) const;
    std::u16string_view TokenName(uint32_t index) const;
    void ScanAttributes(uint32_t index) const;
    void ScanStartTag(uint32_t index, AttributeList& list) const;
    static void ScanTagText(const char16_t* t, uint32_t end, AttributeList& list);
    bool ReadsBackAsWritten(uint32_t index, int32_t delta, uint32_t pos, uint32_t valueOffset, size_t length) const;
    template <class Visitor>
    void VisitAttributes(uint32_t index, const AttributeList& list, Visitor& visit) const;
    static void AppendUnescaped(std::u16string& out, std::u16string_view text);
    AttributeSpot FindAttribute(uint32_t index, std::u16string_view name) const;

    void SetFirstError(std::u16string&& message);
    void LinkLastChild(uint32_t parent, uint32_t record);
    void LinkAfter(uint32_t previous, uint32_t record);
    void CloseNotEnded(size_t from);
    bool OpenNameMatches(const OpenElement& open, std::u16string_view endName) const;
    size_t FindOpenElement(std::u16string_view endName);
    void DropOpen(size_t size);

    bool AddElementUnder(uint32_t parent, uint32_t after, std::u16string_view name, std::u16string_view value,
                         uint32_t options, uint32_t& added);
    void ResizeText(size_t capacity);
    bool ReplaceText(uint32_t pos, uint32_t oldLength, std::u16string_view replacement);
    void GrowAndShift(uint32_t index, int32_t delta);
    void ShiftSubtree(uint32_t root, int32_t delta);
    void ShiftFollowingSiblings(uint32_t index, int32_t delta);

    char16_t* m_text = nullptr;  // always ends with a zero unit at m_length
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;  // units allocated, the terminating zero included
    std::u16string m_parseError;
    uint32_t m_parentPos = 0;
    uint32_t m_currentPos = 0;
    uint32_t m_childPos = 0;
    CXmlElementIndex m_index;
    uint32_t m_options = 0;
    bool m_illFormed = false;  // the last parse met an error
    std::vector<OpenElement> m_open;
    // The names of m_open[0, m_namedOpen), counted once an end tag has missed the innermost element.
    CXmlOpenNames m_openNames;
    size_t m_namedOpen = 0;
    CXmlParseWatch* m_watch = nullptr;  // for the next parse
    std::u16string m_scratch;
    std::u16string m_markup;
    // The attributes of one start tag as last scanned (m_attributesOf 0: none).
    mutable uint32_t m_attributesOf = 0;
    mutable AttributeList m_attributes;
};

template <class Visitor>
void CXmlDoc::VisitAttributes(uint32_t index, const AttributeList& list, Visitor& visit) const {
    const char16_t* base = m_text + m_index[index].start;
    for (const AttributeList::AttributeEntry& e : list.m_entries) {
        visit(std::u16string_view(base + e.nameStart, e.nameEnd - e.nameStart),
              std::u16string_view(base + e.valueStart, e.valueEnd - e.valueStart));
    }
}

}  // namespace editusr
