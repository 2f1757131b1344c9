// Fuzz target of the XML engine: parse a document, walk every element and read its name, text and
// attributes, then apply edits decided by the input and check after each one that the index still
// fits the text and that every element still reads as before.
//
// Input: the document (UTF-8, or raw UTF-16LE after the bytes FF FE), then optionally "@@EDIT@@" and
// an edit script: op byte, then its operands (name: one byte choosing from a table; value: a length
// byte and that many bytes of UTF-8; options or record index: one byte).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "XmlIndexCheck.h"
#include "platform/Text.h"
#include "xml/XmlDoc.h"

namespace editusr {
namespace {

// The abort is what libFuzzer sees as a crash, so the message must reach stderr before it.
void Fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "xml_doc fuzzer: %s %s\n", what, detail.c_str());
    std::abort();
}

// Callers build the detail before the call, so its conversions are paid for even when the
// condition holds.
void Expect(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) Fail(what, detail);
}

// Names the edits choose from. Some are no usable XML names (empty, with a space, a quote, "<" or
// "="), so the refusal paths of the writers run too.
const char16_t* const kNames[] = {u"a",           u"b",    u"x", u"Name", u"User", u"0",   u"\u00e9", u"n:s",
                                  u"Description", u"a[1]", u"",  u"a b",  u"1x",   u"q\"", u"<",      u"x="};
// Attributes that ReadAll compares. An edit under a name missing here, such as "User", shows up
// only in the checks made right after it.
const char16_t* const kProbes[] = {u"a", u"b", u"x", u"id", u"Name", u"0", u"\u00e9", u"n:s", u"Description"};

// What one element reads as; attributes[k] is the value for kProbes[k].
struct Reading {
    std::u16string name;
    std::u16string text;
    std::vector<std::u16string> attributes;
};

// Starts at record 1 because record 0 stands for the document, not an element. Entry i of the
// result therefore belongs to record i + 1, a shift the comparisons in RunEdits depend on.
std::vector<Reading> ReadAll(const CXmlDoc& doc) {
    std::vector<Reading> all;
    for (uint32_t i = 1; i < doc.GetRecordCount(); ++i) {
        Reading r{doc.GetTagName(i), doc.GetElementText(i), {}};
        for (const char16_t* probe : kProbes) r.attributes.push_back(doc.GetAttribute(i, probe));
        all.push_back(std::move(r));
    }
    return all;
}

// Runs after each parse and edit. A position of 0 passes, as the bound is only that it lies below
// the record count.
void CheckConsistent(const CXmlDoc& doc) {
    const std::string problem = xmltest::CheckIndex(doc);
    Expect(problem.empty(), "index:", problem + " in " + Utf16ToUtf8(doc.GetDocument()));
    Expect(doc.GetParentPosition() < doc.GetRecordCount() && doc.GetCurrentPosition() < doc.GetRecordCount() &&
               doc.GetChildPosition() < doc.GetRecordCount(),
           "position outside the index");
}

// Every element is reached by navigation.
void WalkByNavigation(CXmlDoc& doc) {
    // For <a><b/></a> the walk finds a, enters it, finds b, finds no more, leaves a, finds no more
    // and cannot leave again: two visits against three records.
    doc.ResetPosition();
    uint32_t visited = 0;
    for (;;) {
        if (doc.FindElement()) {
            ++visited;
            (void)doc.GetTagName();
            // Only an element with children is entered. For a leaf the next FindElement goes
            // straight on to its sibling, so each LeaveElement pairs with one EnterElement.
            if (doc.GetElementRecord(doc.GetCurrentPosition())->firstChild != 0) doc.EnterElement();
            continue;
        }
        if (!doc.LeaveElement()) break;
    }
    Expect(visited + 1 == doc.GetRecordCount(), "navigation does not reach every element");
    doc.ResetPosition();
}

// The attributes a reader sees: through the document's own cache (kept in step by edits) and
// through a list of the reader's own (scanned afresh, as readers on several threads do).
void CheckAttributeReaders(const CXmlDoc& doc, uint32_t element) {
    using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
    // Pairs are copied and kept in scan order, so the comparison below also catches a different
    // order or a repeated name read differently.
    Pairs cached, own;
    doc.ForEachAttribute(
        element, [&](std::u16string_view name, std::u16string_view value) { cached.emplace_back(name, value); });
    CXmlDoc::AttributeList list;
    doc.ForEachAttribute(element, list,
                         [&](std::u16string_view name, std::u16string_view value) { own.emplace_back(name, value); });
    // The quick read, asked for the names the scan found: when it takes the tag, it reads the same
    // values. Only for names the writers accept, as the quick read expects.
    const auto writable = [](const std::u16string& name) {
        return !name.empty() && name.find_first_of(u"= \t\r\n>/?\"'<") == std::u16string::npos &&
               name.find(u'\0') == std::u16string::npos;
    };
    // The quick read reports escapes in a 64-bit mask, one bit per attribute, so a tag with more
    // than 64 attributes cannot be checked this way.
    if (own.size() <= 64 &&
        std::all_of(own.begin(), own.end(), [&](const auto& pair) { return writable(pair.first); })) {
        // The names are views into own, which must stay unchanged until the quick read is done.
        std::vector<std::u16string_view> names, values(own.size());
        for (const auto& pair : own) names.push_back(pair.first);
        uint64_t escaped = 0;
        if (doc.ReadAttributesInOrder(element, names, values.data(), escaped)) {
            for (size_t k = 0; k < own.size(); ++k) {
                // Bit k must be set exactly when value k holds an "&". With the values "1" and
                // "x&amp;y" only bit 1 may be set, so escaped is 2.
                Expect(
                    values[k] == own[k].second && ((escaped >> k & 1) != 0) == (values[k].find(u'&') != values[k].npos),
                    "the quick read reads otherwise", Utf16ToUtf8(doc.GetDocument()));
            }
        }
    }
    if (cached != own) {
        std::string detail = "element " + std::to_string(element) + ":";
        for (const Pairs* pairs : {&cached, &own}) {
            detail += "\n ";
            for (const auto& [name, value] : *pairs)
                detail += " [" + Utf16ToUtf8(name) + "]=[" + Utf16ToUtf8(value) + "]";
        }
        Fail("attribute readers disagree", detail + "\nin " + Utf16ToUtf8(doc.GetDocument()));
    }
}

// Read-only navigation reaches the same elements as FindElement.
void WalkByChildren(const CXmlDoc& doc) {
    uint32_t visited = 0;
    // An explicit stack instead of recursion, so deeply nested input cannot exhaust the call
    // stack. It starts with record 0, whose children are the top-level elements.
    std::vector<uint32_t> parents{0};
    while (!parents.empty()) {
        const uint32_t parent = parents.back();
        parents.pop_back();
        // A previous child of 0 asks for the first one, and a result of 0 ends the list.
        for (uint32_t c = doc.NextChildElement(parent, 0, {}); c != 0; c = doc.NextChildElement(parent, c, {})) {
            ++visited;
            parents.push_back(c);
        }
    }
    Expect(visited + 1 == doc.GetRecordCount(), "child navigation does not reach every element");
}

// Tells whether some element carries kNotEnded; RunEdits then skips the comparison with a fresh
// parse after an add.
bool HasNotEnded(const CXmlDoc& doc) {
    for (uint32_t i = 1; i < doc.GetRecordCount(); ++i) {
        if (doc.GetElementRecord(i)->Has(XmlElementRecord::kNotEnded)) return true;
    }
    return false;
}

// Reads the operands of the edit script in order. It holds only a view, so the fuzzer's input must
// outlive it.
class Script {
public:
    explicit Script(std::string_view bytes) : m_bytes(bytes) {}
    bool Done() const { return m_pos >= m_bytes.size(); }
    // Past the end it gives 0, so a script cut off in the middle of an operation still runs with
    // zero operands.
    uint8_t Byte() { return m_pos < m_bytes.size() ? static_cast<uint8_t>(m_bytes[m_pos++]) : 0; }
    std::u16string Value() {
        // At most 47 bytes, clipped to what is left: a length byte of 50 asks for 50 % 48 = 2
        // bytes and gets 1 if only one remains. The clipping also keeps m_pos within the input,
        // which substr needs.
        const size_t length = std::min<size_t>(Byte() % 48, m_bytes.size() - std::min(m_pos, m_bytes.size()));
        const std::u16string value = Utf8ToUtf16(m_bytes.substr(m_pos, length));
        m_pos += length;
        return value;
    }
    // The table has 16 entries, so byte 17 picks entry 1, "b".
    std::u16string_view Name() { return kNames[Byte() % (sizeof(kNames) / sizeof(kNames[0]))]; }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// The step limit bounds the time of one input, since each step reads and parses the whole document
// again.
void RunEdits(CXmlDoc& doc, Script& script) {
    for (int step = 0; step < 64 && !script.Done(); ++step) {
        const uint8_t op = script.Byte() % 8;
        const bool wasWellFormed = doc.IsWellFormed();
        const std::vector<Reading> before = ReadAll(doc);
        // A copy, because the edit changes the text that GetDocument gives a view of.
        const std::u16string textBefore(doc.GetDocument());
        CXmlDoc parsedBefore;
        parsedBefore.SetDocument(textBefore);
        // Whether the index already equals that of a fresh parse. If it does not, a difference
        // after the edit proves nothing about the edit, and that comparison is skipped.
        const bool indexLikeParse = xmltest::Dump(parsedBefore) == xmltest::Dump(doc);
        if (std::getenv("XML_DOC_FUZZ_TRACE") != nullptr) {
            std::fprintf(stderr, "op %d at %u/%u/%u on [%s] %s\n", op, doc.GetParentPosition(),
                         doc.GetCurrentPosition(), doc.GetChildPosition(), Utf16ToUtf8(textBefore).c_str(),
                         xmltest::Dump(doc).c_str());
        }
        switch (op) {
            case 0:
                doc.ResetPosition();
                break;
            case 1:
                doc.FindElement(script.Byte() % 2 ? script.Name() : std::u16string_view());
                break;
            case 2:
                doc.EnterElement();
                break;
            case 3:
                doc.LeaveElement();
                break;
            case 4:
                doc.FindChildElement(script.Byte() % 2 ? script.Name() : std::u16string_view());
                break;
            case 5:
            case 6: {
                // The modulus is one more than the record count, so op 6 also tries record 0 and
                // an index just past the end: with 3 records, byte 7 gives 7 % 4 = 3.
                const uint32_t index = op == 5 ? doc.GetCurrentPosition() : script.Byte() % (doc.GetRecordCount() + 1);
                // Name and value are read in separate statements, since the order of evaluation of
                // function arguments is not fixed and the script would decode differently.
                const std::u16string name(script.Name());
                const std::u16string value = script.Value();
                if (!doc.SetAttribute(index, name, value)) {
                    Expect(doc.GetDocument() == textBefore, "failed SetAttribute changed the text");
                    break;
                }
                CheckConsistent(doc);
                CheckAttributeReaders(doc, index);  // the tag's list as the edit left it, against a fresh scan
                Expect(doc.GetAttribute(index, name) == value, "attribute does not read back",
                       Utf16ToUtf8(name + u"=" + value));
                if (indexLikeParse) {
                    CXmlDoc fresh;
                    fresh.SetDocument(doc.GetDocument());
                    Expect(xmltest::Dump(fresh) == xmltest::Dump(doc), "index differs from a fresh parse",
                           Utf16ToUtf8(doc.GetDocument()));
                }
                const std::vector<Reading> after = ReadAll(doc);
                // Setting an attribute must not renumber elements, so the readings are compared
                // entry by entry.
                for (size_t i = 0; i < before.size(); ++i) {
                    Expect(after[i].name == before[i].name && after[i].text == before[i].text,
                           "an element reads differently after SetAttribute");
                    // The edited element is left out, as the new value may be one of its probed
                    // attributes.
                    if (i + 1 != index) Expect(after[i].attributes == before[i].attributes, "attributes changed");
                }
                break;
            }
            case 7: {
                const bool child = script.Byte() % 2 != 0;
                const std::u16string name(script.Name());
                const std::u16string value = script.Value();
                const uint32_t options = script.Byte() & 0x1F;
                // Taken before the add, which moves the positions.
                const uint32_t parent = child ? doc.GetCurrentPosition() : doc.GetParentPosition();
                const bool added =
                    child ? doc.AddChildElement(name, value, options) : doc.AddElement(name, value, options);
                if (!added) {
                    Expect(doc.GetDocument() == textBefore, "failed add changed the text");
                    break;
                }
                CheckConsistent(doc);
                const uint32_t element = child ? doc.GetChildPosition() : doc.GetCurrentPosition();
                // A new element gets the last index wherever its text goes, so the indexes of
                // older elements stay valid. With 3 records before, it becomes record 3 of 4.
                Expect(element + 1 == doc.GetRecordCount(), "added element is not the new record");
                Expect(doc.GetTagName(element) == name, "added name does not read back");
                Expect(doc.GetElementText(element) == value, "added value does not read back",
                       Utf16ToUtf8(value + u" in " + std::u16string(doc.GetDocument())));
                // A fresh parse is a fair yardstick only if the document was well formed and
                // matched its parse before the add, and no element is left unended.
                if (indexLikeParse && wasWellFormed && !HasNotEnded(doc)) {
                    CXmlDoc fresh;
                    fresh.SetDocument(doc.GetDocument());
                    Expect(xmltest::Dump(fresh) == xmltest::Dump(doc), "index differs from a fresh parse",
                           Utf16ToUtf8(doc.GetDocument()));
                }
                const std::vector<Reading> after = ReadAll(doc);
                for (size_t i = 0; i < before.size(); ++i) {
                    Expect(after[i].name == before[i].name && after[i].attributes == before[i].attributes,
                           "an element reads differently after an add");
                    // The parent's own text may change when it gains a child. A parent of 0
                    // excuses no element, as i + 1 is at least 1.
                    if (i + 1 != parent) Expect(after[i].text == before[i].text, "text changed after an add");
                }
                break;
            }
        }
        // Also covers the navigation steps and refused edits, which leave the switch early.
        CheckConsistent(doc);
    }
}

}  // namespace
}  // namespace editusr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace editusr;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("@@EDIT@@");
    // Without a marker split is npos, and substr then takes the whole input.
    const std::string_view document = input.substr(0, split);
    std::u16string text;
    if (document.size() >= 2 && static_cast<uint8_t>(document[0]) == 0xFF &&
        static_cast<uint8_t>(document[1]) == 0xFE) {
        // Low byte first: 41 00 becomes "A". An odd last byte is dropped, and lone surrogates pass
        // through unchanged.
        for (size_t i = 2; i + 1 < document.size(); i += 2) {
            text +=
                static_cast<char16_t>(static_cast<uint8_t>(document[i]) | static_cast<uint8_t>(document[i + 1]) << 8);
        }
    } else {
        text = Utf8ToUtf16(document);
    }

    CXmlDoc doc;
    const bool wellFormed = doc.SetDocument(text);
    CheckConsistent(doc);
    Expect(wellFormed == doc.IsWellFormed(), "SetDocument result");
    // An empty document must report exactly this message; otherwise there is an error text just
    // when the parse was not well formed.
    Expect(!doc.GetDocument().empty() ? wellFormed == doc.GetParseError().empty()
                                      : doc.GetParseError() == u"Empty document",
           "error text and well-formedness disagree", Utf16ToUtf8(doc.GetParseError()));
    WalkByNavigation(doc);
    WalkByChildren(doc);
    for (uint32_t i = 1; i < doc.GetRecordCount(); ++i) CheckAttributeReaders(doc, i);
    const std::vector<Reading> first = ReadAll(doc);
    // Parsing the same text again must start afresh; records left from the first parse would
    // change the count.
    Expect(doc.ParseDocument() == wellFormed, "second parse differs");
    Expect(ReadAll(doc).size() == first.size(), "second parse differs in size");
    for (uint32_t i = 1; i < doc.GetRecordCount(); ++i) {
        const std::u16string value = doc.GetElementText(i);
        Expect(CXmlDoc::UnescapeText(CXmlDoc::EscapeText(value, CXmlDoc::kEscapeQuotes)) == value,
               "escape and unescape do not round-trip");
    }
    if (split != std::string_view::npos) {
        // The script starts after the 8 characters of the marker.
        Script script(input.substr(split + 8));
        RunEdits(doc, script);
    }
    return 0;
}
