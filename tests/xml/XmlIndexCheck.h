/*
 * Turns the element index of a document into a short string and walks its links to see that they
 * agree with each other and with the text. Both jobs start at record 0, the document itself, and
 * read a link of 0 as "none". Dump recurses through DumpChildren and follows the links as they
 * are, so it needs an index that is already consistent. CheckIndex keeps its own stack, counts the
 * records it meets and stops at the first disagreement.
 */
#pragma once
// Test support: a compact picture of a document's element index, and a check of every invariant
// the index must keep after parsing and after edits.

#include <cstdint>
#include <string>

#include "platform/Text.h"
#include "xml/XmlDoc.h"

namespace editusr::xmltest {

// "name@start+length" per element, "!" when not ended, "*" when it contains an error, children in
// braces, siblings separated by a space.
inline void DumpChildren(const CXmlDoc& doc, uint32_t parent, std::string& out) {
    bool first = true;
    for (uint32_t r = doc.GetElementRecord(parent)->firstChild; r != 0; r = doc.GetElementRecord(r)->nextSibling) {
        const XmlElementRecord& rec = *doc.GetElementRecord(r);
        if (!first) out += ' ';
        first = false;
        out += Utf16ToUtf8(doc.GetTagName(r)) + "@" + std::to_string(rec.start) + "+" + std::to_string(rec.length);
        if (rec.Has(XmlElementRecord::kNotEnded)) out += '!';
        if (rec.Has(XmlElementRecord::kContainsError)) out += '*';
        if (rec.firstChild != 0) {
            out += '{';
            DumpChildren(doc, r, out);
            out += '}';
        }
    }
}

// Offsets and lengths count UTF-16 units, tags included: "<a><b/></a>" gives "a@0+11{b@3+4}".
inline std::string Dump(const CXmlDoc& doc) {
    std::string out;
    DumpChildren(doc, 0, out);
    return out;
}

// Returns "" when the index is consistent, else what is wrong.
inline std::string CheckIndex(const CXmlDoc& doc) {
    const std::u16string_view text = doc.GetDocument();
    const XmlElementRecord* document = doc.GetElementRecord(0);
    if (document == nullptr) return "no record 0";
    if (document->start != 0 || document->length != text.size()) return "record 0 does not span the document";
    uint32_t visited = 0;
    // Iterative walk over (parent, child) pairs.
    struct Frame {
        uint32_t parent;
        uint32_t child;
        // The end of the sibling checked last, or the parent's content start; the next child may
        // not begin before it.
        uint32_t minStart;
    };
    std::vector<Frame> stack;
    stack.push_back({0, document->firstChild, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        const XmlElementRecord& p = *doc.GetElementRecord(f.parent);
        const uint32_t contentStart = f.parent == 0 ? 0 : p.ContentStart();
        const uint32_t contentEnd = f.parent == 0 ? static_cast<uint32_t>(text.size()) : p.ContentEnd();
        if (f.child == 0) {
            stack.pop_back();
            continue;
        }
        const uint32_t r = f.child;
        const XmlElementRecord* rec = doc.GetElementRecord(r);
        const std::string where = "record " + std::to_string(r) + ": ";
        if (rec == nullptr) return where + "link to a missing record";
        // The count includes record 0, so with 3 records just 2 visits are possible, and a third
        // means that some record was reached twice.
        if (++visited >= doc.GetRecordCount()) return "cycle in the index";
        if (rec->Parent() != f.parent) return where + "wrong parent";
        const bool isFirst = p.firstChild == r;
        if (rec->Has(XmlElementRecord::kFirstChild) != isFirst) return where + "first-child flag";
        if (isFirst) {
            // The first child's prevSibling holds the last child, so of siblings 1, 2 and 3 record
            // 1 links to 3. A single child links to itself.
            uint32_t last = r;
            while (doc.GetElementRecord(last)->nextSibling != 0) last = doc.GetElementRecord(last)->nextSibling;
            if (rec->prevSibling != last) return where + "first child does not link the last";
        } else if (doc.GetElementRecord(rec->prevSibling)->nextSibling != r) {
            return where + "previous sibling link";
        }
        if (rec->start < f.minStart || rec->start < contentStart) return where + "starts too early";
        if (rec->End() > contentEnd) return where + "ends after its parent's content";
        if (rec->length < rec->startTagLength + rec->endTagLength) return where + "shorter than its tags";
        if (text[rec->start] != u'<') return where + "no '<' at its start";
        if (text[rec->start + rec->startTagLength - 1] != u'>') return where + "start tag does not end with '>'";
        if (rec->endTagLength != 0 && (text.substr(rec->ContentEnd(), 2) != u"</" || text[rec->End() - 1] != u'>')) {
            return where + "end tag is not at the end";
        }
        // Both fields must be set before the push below: `f` refers into the stack, and push_back
        // may move the frames. Afterwards `f` may not be used.
        f.minStart = rec->End();
        f.child = rec->nextSibling;
        stack.push_back({r, rec->firstChild, rec->ContentStart()});
    }
    if (visited + 1 != doc.GetRecordCount()) return "records not reachable from the document";
    return {};
}

}  // namespace editusr::xmltest
