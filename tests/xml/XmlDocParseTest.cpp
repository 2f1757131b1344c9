// Parsing: the element index, its flags, the error texts and well-formedness.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XmlIndexCheck.h"
#include "platform/Text.h"
#include "xml/XmlDoc.h"

namespace editusr {
namespace {

using xmltest::CheckIndex;
using xmltest::Dump;

struct ParseCase {
    const char* document;
    bool wellFormed;
    const char* error;
    const char* index;  // see xmltest::Dump
};

const ParseCase kParseCases[] = {
    // Well-formed documents, markup around the root included.
    {"<a/>", true, "", "a@0+4"},
    {"<a></a>", true, "", "a@0+7"},
    {"<a><b>x</b><c/></a>", true, "", "a@0+19{b@3+8 c@11+4}"},
    {"<!-- c --><?pi x?>\r\n<a>t</a>\r\n<!-- after -->", true, "", "a@20+8"},
    {"<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<a/>\n", true, "", "a@35+4"},
    {"<a t=\"x>y\" u='\"'>z</a>", true, "", "a@0+22"},
    {"<a><![CDATA[</a><b>]]><!-- <c> --><?p <d>?></a>", true, "", "a@0+47"},
    {"<a></a  >", true, "", "a@0+9"},
    {"<a></a[1]>", true, "", "a@0+10"},  // the end tag's name may go on after '[', ']', '=' or '/'
    // Empty elements: '/' before '>' right after the name, or after white space or a quote.
    {"<r><a/><a /><a b=\"c\"/><a b='c'/></r>", true, "", "r@0+36{a@3+4 a@7+5 a@12+10 a@22+10}"},
    {"<a x=1/>", false, "Element 'a' at offset 0 not ended", "a@0+8!"},
    {"<a b/>", false, "Element 'a' at offset 0 not ended", "a@0+6!"},
    // Document type with nested declarations: quotes and comments inside them hide '>'.
    {"<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ATTLIST r a CDATA 'x>y'><!-- > --><!ENTITY e \"<v>\">]><r>t</r>", true, "",
     "r@90+8"},
    {"<!ENTITY e 'v'><r/>", true, "", "r@15+4"},
    // Structure errors.
    {"", false, "Empty document", ""},
    {"just text", false, "No root element", ""},
    {"<!-- only -->", false, "No root element", ""},
    {"<a/><b/>", false, "Root element has sibling", "a@0+4 b@4+4"},
    {"</a>", false, "No root element", ""},  // replaces the end tag's message
    {"<a></b></a>", false, "No start tag for end tag 'b' at offset 3", "a@0+11*"},
    {"<a><b></a>", false, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", "a@0+10{b@3+3!}"},
    {"<a><b><c></a>", false, "End tag 'a' at offset 10 does not match start tag 'c' at offset 6",
     "a@0+13{b@3+3! c@6+3!}"},
    {"<a><b><x/></b><c><d/>", false, "Root element has sibling", "a@0+3! b@3+11{x@6+4} c@14+3! d@17+4"},
    {"<r>text", false, "Element 'r' at offset 0 not ended", "r@0+3!"},
    {"<r><a><b><x/>", false, "Root element has sibling", "r@0+3! a@3+3! b@6+3! x@9+4"},
    {"<r><a><b><x/></r>", false, "End tag 'r' at offset 14 does not match start tag 'b' at offset 6",
     "r@0+17{a@3+3! b@6+3! x@9+4}"},
    {"<Name></Names>", false, "No start tag for end tag 'Names' at offset 6", "Name@0+6!*"},
    // End tags that match no open element, then ones that match an outer one (by its whole name or by
    // the part before '[' or '='), also after elements were closed and others opened meanwhile.
    {"<a><b></x></b></a>", false, "No start tag for end tag 'x' at offset 6", "a@0+18{b@3+11*}"},
    {"<a><b></x></a[1]>", false, "No start tag for end tag 'x' at offset 6", "a@0+17*{b@3+3!*}"},
    {"<a=b><c></x></a=b>", false, "No start tag for end tag 'x' at offset 8", "a@0+18*{c@5+3!*}"},
    {"<a><a=b></x></a></a>", false, "No start tag for end tag 'x' at offset 8", "a@0+16*{a@3+5!*}"},
    {"<r><a></x></a><c></a></r>", false, "No start tag for end tag 'x' at offset 6", "r@0+25*{a@3+11* c@14+3!*}"},
    {"<r><a><a></x></a></a></r>", false, "No start tag for end tag 'x' at offset 9", "r@0+25{a@3+18{a@6+11*}}"},
    {"<r><b><b><b></x></x></r>", false, "No start tag for end tag 'x' at offset 12",
     "r@0+24*{b@3+3!* b@6+3!* b@9+3!*}"},
    // More open elements closed at once than stay open, then end tags that match none and one that
    // matches an element that stayed open.
    {"<r><a><b><c><e></x></a><d></x></r>", false, "No start tag for end tag 'x' at offset 15",
     "r@0+34*{a@3+20*{b@6+3!* c@9+3!* e@12+3!*} d@23+3!*}"},
    // Markup errors: the token is skipped, its parent marked, the first message kept.
    {"<a><1/></a>", false, "Incorrect tag name character at offset 3", "a@0+11*"},
    {"<a>< b/></a>", false, "Incorrect tag name character at offset 3", "a@0+12*"},
    {"<a><!x></a>", false, "Incorrect ! tag at offset 3", "a@0+11*"},
    {"<a><!-x></a>", false, "Incorrect comment tag at offset 3", "a@0+12*"},
    {"<a><![x[]]></a>", false, "Incorrect tag at offset 3", "a@0+15*"},
    {"<a><b><1></a>", false, "Incorrect tag name character at offset 6", "a@0+13*{b@3+3!*}"},
    {"<a><<b/></a>", false, "Incorrect tag name character at offset 3", "a@0+12*{b@4+4}"},
    {"<!DOCTYPE r [<!ELEMENT r ANY><!x>]><r/>", false, "Incorrect ! tag at offset 28", "r@35+4"},
    {"<!DOCTYPE r [<!DOCTYPE q>]><r/>", false, "Incorrect ! tag at offset 0", "r@27+4"},
    // Unterminated tokens.
    {"<r><a", false, "Element tag at offset 3 unterminated", "r@0+3!*"},
    {"<r><a b='>", false, "Element tag at offset 3 unterminated", "r@0+3!*"},
    {"<r></r", false, "Element end tag at offset 3 unterminated", "r@0+3!*"},
    {"<r><![CDATA[x", false, "CDATA Section at offset 3 unterminated", "r@0+3!*"},
    {"<r><?pi", false, "Processing instruction at offset 3 unterminated", "r@0+3!*"},
    {"<r><!-- x", false, "Comment at offset 3 unterminated", "r@0+3!*"},
    {"<r><!DOCTYPE x [<!ELEMENT", false, "Doctype at offset 3 unterminated", "r@0+3!*"},
    {"<r><!ENTITY x", false, "Doctype at offset 3 unterminated", "r@0+3!*"},
    {"<r><1", false, "tag at offset 3 unterminated", "r@0+3!*"},
    {"<r><", false, "tag at offset 3 unterminated", "r@0+3!*"},
};

TEST(XmlDocParse, IndexFlagsAndErrors) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.document);
        CXmlDoc doc;
        EXPECT_EQ(doc.SetDocument(Utf8ToUtf16(c.document)), c.wellFormed);
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
        EXPECT_EQ(Utf16ToUtf8(doc.GetParseError()), c.error);
        EXPECT_EQ(Dump(doc), c.index);
        EXPECT_EQ(CheckIndex(doc), "");
    }
}

TEST(XmlDocParse, ErrorsMarkTheDocumentAndTheEnclosingElement) {
    CXmlDoc doc;
    doc.SetDocument(u"<a><b><!x></b></a>");
    const uint32_t a = doc.GetElementRecord(0)->firstChild;
    const uint32_t b = doc.GetElementRecord(a)->firstChild;
    EXPECT_TRUE(doc.GetElementRecord(b)->Has(XmlElementRecord::kContainsError));
    EXPECT_FALSE(doc.GetElementRecord(a)->Has(XmlElementRecord::kContainsError));
    EXPECT_FALSE(doc.IsWellFormed());
    // The error is gone after a good document: nothing of the last parse survives.
    EXPECT_TRUE(doc.SetDocument(u"<a/>"));
    EXPECT_EQ(doc.GetParseError(), u"");
}

TEST(XmlDocParse, NewDocumentIsEmpty) {
    CXmlDoc doc;
    EXPECT_EQ(doc.GetParseError(), u"Empty document");
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_EQ(doc.GetDocument(), u"");
    EXPECT_EQ(doc.GetRecordCount(), 1u);
    EXPECT_FALSE(doc.SetDocument(static_cast<const char16_t*>(nullptr)));
    EXPECT_EQ(doc.GetParseError(), u"Empty document");
}

TEST(XmlDocParse, TextEndsAtTheFirstZeroUnit) {
    CXmlDoc doc;
    const std::u16string text(u"<a/>\0<b/>", 9);
    EXPECT_TRUE(doc.SetDocument(text));
    EXPECT_EQ(doc.GetDocument(), u"<a/>");

    // A text filled in place is cut by the parse where the copy is cut before it: the same document,
    // index and error wherever the zero stands.
    using namespace std::string_view_literals;  // the literals hold zero units
    const std::u16string_view zeroIn[] = {
        u"<a/>\0<b/>"sv,          u"\0<a/>"sv,        u"<a>text\0more</a>"sv,     u"<a x=\"1\0\"/>"sv,
        u"<a><!-- c\0 --></a>"sv, u"<a></a\0>"sv,     u"<a><b/>\0</a>"sv,         u"<a>\0"sv,
        u"<a/><b\0/>"sv,          u"<a/><?pi \0?>"sv, u"<a><![CDATA[\0]]></a>"sv, u"<a/>\0\0"sv,
    };
    for (std::u16string_view with : zeroIn) {
        const std::u16string text(with.data(), with.size());
        SCOPED_TRACE(Utf16ToUtf8(text.substr(0, text.find(u'\0'))));
        CXmlDoc copied, filled;
        const bool copiedWellFormed = copied.SetDocument(text);
        const bool filledWellFormed = filled.FillDocument(text.size(), [&](char16_t* buffer) {
            std::copy(text.begin(), text.end(), buffer);
            return text.size();
        });
        EXPECT_EQ(filledWellFormed, copiedWellFormed);
        EXPECT_EQ(filled.GetDocument(), copied.GetDocument());
        EXPECT_EQ(filled.GetParseError(), copied.GetParseError());
        EXPECT_EQ(Dump(filled), Dump(copied));
        EXPECT_EQ(CheckIndex(filled), "");
    }
}

TEST(XmlDocParse, NamesIgnoreCaseOnlyWithTheOption) {
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDocument(u"<Users></users>"));
    doc.SetOptions(CXmlDoc::kOptionNoCase);
    EXPECT_TRUE(doc.SetDocument(u"<Users></users>"));
    EXPECT_TRUE(doc.SetDocument(u"<\u00c4rger></\u00e4rger>"));
    EXPECT_TRUE(doc.FindElement(u"\u00c4RGER"));
    // After an end tag that matches nothing, an outer element is still found ignoring case.
    struct NoCaseCase {
        const char16_t* document;
        const char* index;
    };
    for (const NoCaseCase& c : {NoCaseCase{u"<Users><b></x></USERS>", "Users@0+22*{b@7+3!*}"},
                                NoCaseCase{u"<Users><b></x></users[2]>", "Users@0+25*{b@7+3!*}"},
                                NoCaseCase{u"<\u00c4RGER><b></x></\u00e4rger>", "\u00c4RGER@0+22*{b@7+3!*}"},
                                NoCaseCase{u"<\u00df><b></x></ss></\u00df>", "\u00df@0+19*{b@3+3!*}"}}) {
        SCOPED_TRACE(Utf16ToUtf8(c.document));
        EXPECT_FALSE(doc.SetDocument(c.document));
        EXPECT_TRUE(doc.GetParseError().starts_with(u"No start tag for end tag 'x'"))
            << Utf16ToUtf8(doc.GetParseError());
        EXPECT_EQ(Dump(doc), c.index);
    }
}

TEST(XmlDocParse, ReparseOfTheSameTextGivesTheSameIndex) {
    CXmlDoc doc;
    doc.SetDocument(u"<a><b><c/></b><d>x</d></a>");
    const std::string first = Dump(doc);
    EXPECT_TRUE(doc.ParseDocument());
    EXPECT_EQ(Dump(doc), first);
}

TEST(XmlDocParse, IndexGrowsAcrossSegments) {
    // More records than one segment holds: the index must stay linked and in order.
    std::u16string text = u"<r>";
    const int count = 70000;
    for (int i = 0; i < count; ++i) text += u"<e/>";
    text += u"</r>";
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(text));
    EXPECT_EQ(doc.GetRecordCount(), uint32_t(count + 2));
    EXPECT_EQ(CheckIndex(doc), "");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    int found = 0;
    while (doc.FindElement(u"e")) ++found;
    EXPECT_EQ(found, count);
    EXPECT_EQ(doc.GetElementRecord(doc.GetCurrentPosition())->start, uint32_t(3 + 4 * (count - 1)));
}

// A watched parse reports the elements that end inside exactly `depth` open elements, in order, with
// those elements; once it meets an error it reports nothing more, and the watch tells the result.
TEST(XmlDocParse, WatchReportsTheElementsEndedAtItsDepth) {
    struct Case {
        const char* document;
        size_t depth;
        const char* reported;  // tag name (outer tag names) ...
        bool wellFormed;
    };
    const Case cases[] = {
        {"<r><l><a/><b><x/></b>t<c></c></l><m><d/></m><e/></r>", 2, "a(r l) b(r l) c(r l) d(r m)", true},
        {"<r><l><a/><b><x/></b></l><e/></r>", 1, "l(r) e(r)", true},
        {"<r><l><a><x/><y/></a></l></r>", 3, "x(r l a) y(r l a)", true},
        {"<r><l><a/><b></l><c/></r>", 2, "a(r l)", false},     // the mismatched end tag ends the reports
        {"<r><l><a/></l><l><b/>", 2, "a(r l) b(r l)", false},  // never ended
        {"", 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        CXmlDoc doc;
        CXmlParseWatch watch(c.depth);
        doc.WatchNextParse(&watch);
        EXPECT_EQ(doc.SetDocument(Utf8ToUtf16(c.document)), c.wellFormed);
        std::string reported;
        std::vector<CXmlParseWatch::Ended> ended;
        while (watch.Take(ended, /*wait=*/true)) {
            for (const CXmlParseWatch::Ended& e : ended) {
                reported += (reported.empty() ? "" : " ") + Utf16ToUtf8(doc.GetTagName(e.element)) + "(";
                for (size_t k = 0; k < c.depth; ++k)
                    reported += (k ? " " : "") + Utf16ToUtf8(doc.GetTagName(e.outer[k]));
                reported += ")";
            }
        }
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(watch.ParsedWellFormed(), c.wellFormed);
        // The watch served one parse only.
        EXPECT_EQ(doc.SetDocument(Utf8ToUtf16(c.document)), c.wellFormed);
        EXPECT_FALSE(watch.Take(ended, /*wait=*/false));
        EXPECT_TRUE(ended.empty());
    }
}

}  // namespace
}  // namespace editusr
