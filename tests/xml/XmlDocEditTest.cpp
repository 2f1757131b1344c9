// Editing: attributes, added elements, escaping, the writer's exact output, and the index kept in
// step with the text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlIndexCheck.h"
#include "platform/Text.h"
#include "xml/XmlDoc.h"

namespace editusr {
namespace {

using xmltest::CheckIndex;
using xmltest::Dump;

// The index kept by the edits must be the one a parse of the resulting text builds.
void ExpectIndexLikeParse(const CXmlDoc& doc) {
    // CheckIndex answers with an empty string when it finds nothing wrong, so a failure prints
    // what it found. It looks at the index by itself; the comparison below is what ties the index
    // to the text.
    EXPECT_EQ(CheckIndex(doc), "");
    CXmlDoc parsed;
    // The result is left unread because a caller may pass a document that is not well-formed, such
    // as the one with two root elements in DocumentLevel. Only the two indexes have to agree. The
    // error texts may differ, since an edit does not parse.
    parsed.SetDocument(doc.GetDocument());
    EXPECT_EQ(Dump(doc), Dump(parsed));
}

TEST(XmlDocEdit, WriterOutputIsOneElementPerLine) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.AddElement(u"A"));
    // The verdict follows the edits without a parse: the lone A is a complete root already.
    EXPECT_TRUE(doc.IsWellFormed());
    // EnterElement makes A the parent with no current element inside it, so B becomes its first
    // child. AddElement then makes B current, and C goes after B.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"B", u"x"));
    ASSERT_TRUE(doc.AddElement(u"C"));
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetDocument(), u"<A>\r\n<B>x</B>\r\n<C/>\r\n</A>\r\n");
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(doc.GetParseError(), u"Empty document");  // no parse since the document was emptied
    ExpectIndexLikeParse(doc);
}

TEST(XmlDocEdit, UsersDocumentAsTheWriterBuildsIt) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.AddElement(u"UserAndGroupSettings"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"UserGroupsList"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"UserGroup"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"Name", u"Ops"));
    // AddElement left Name as the current element, so both attributes land on Name and not on the
    // UserGroup around it. They appear in the order in which they were set.
    ASSERT_TRUE(doc.SetAttribute(u"Description", u"Operators"));
    ASSERT_TRUE(doc.SetAttribute(u"DefLevel", u"3"));
    ASSERT_TRUE(doc.AddElement(u"UsersList"));
    ASSERT_TRUE(doc.EnterElement());
    for (const char16_t* user : {u"anna", u"bob"}) {
        ASSERT_TRUE(doc.AddElement(u"User"));
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.AddElement(u"Name", user));
        ASSERT_TRUE(doc.SetAttribute(u"Password", u""));
        ASSERT_TRUE(doc.SetAttribute(u"Level", u"4294967295"));
        // Leaving makes this User current again in UsersList. The next AddElement therefore puts
        // bob after anna, and not inside her element.
        ASSERT_TRUE(doc.LeaveElement());
    }
    // Four calls undo the four EnterElement calls made outside the loop; those inside it are
    // already paired.
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetDocument(),
              u"<UserAndGroupSettings>\r\n"
              u"<UserGroupsList>\r\n"
              u"<UserGroup>\r\n"
              u"<Name Description=\"Operators\" DefLevel=\"3\">Ops</Name>\r\n"
              u"<UsersList>\r\n"
              u"<User>\r\n<Name Password=\"\" Level=\"4294967295\">anna</Name>\r\n</User>\r\n"
              u"<User>\r\n<Name Password=\"\" Level=\"4294967295\">bob</Name>\r\n</User>\r\n"
              u"</UsersList>\r\n"
              u"</UserGroup>\r\n"
              u"</UserGroupsList>\r\n"
              u"</UserAndGroupSettings>\r\n");
    ExpectIndexLikeParse(doc);
}

TEST(XmlDocEdit, SetAttribute) {
    struct Case {
        const char16_t* document;
        const char16_t* name;
        const char16_t* value;
        const char16_t* result;
    };
    // A new attribute goes behind the last one but ahead of white space and the '/' that end the
    // tag, so a line break before "/>" stays where it was. An existing attribute is rewritten in
    // its place, with double quotes whatever it had before. In a value the single quote is escaped
    // as well as the double one. In "<X b/>" the '/' follows an attribute name and does not close
    // the element; were it left behind c="v", it would follow a quote and make X empty. In "<X
    // b=c/>" it belongs to the value "c/", so it stays when d is added and goes when b is
    // replaced.
    const Case cases[] = {
        {u"<Name>x</Name>", u"Description", u"d", u"<Name Description=\"d\">x</Name>"},
        {u"<X/>", u"a", u"v", u"<X a=\"v\"/>"},
        {u"<X />", u"a", u"v", u"<X a=\"v\" />"},
        {u"<X b=\"1\"\r\n/>", u"a", u"v", u"<X b=\"1\" a=\"v\"\r\n/>"},
        {u"<X a='old'/>", u"a", u"new", u"<X a=\"new\"/>"},
        {u"<X a=old b=\"1\"></X>", u"a", u"n", u"<X a=\"n\" b=\"1\"></X>"},
        {u"<X a b=\"1\"></X>", u"a", u"v", u"<X a=\"v\" b=\"1\"></X>"},  // the name is kept
        {u"<X a=\"1\"/>", u"a", u"", u"<X a=\"\"/>"},
        {u"<X/>", u"q", u"say \"hi\" & 'bye' <x>", u"<X q=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;x&gt;\"/>"},
        {u"<X 0=\"z\"/>", u"0", u"zero", u"<X 0=\"zero\"/>"},
        // A stray '/' before '>' of a start tag with content must not turn it into an empty element.
        {u"<X b/>t</X>", u"c", u"v", u"<X b c=\"v\">t</X>"},
        {u"<X b/>t</X>", u"b", u"v", u"<X b=\"v\">t</X>"},
        {u"<X b=c/>t</X>", u"b", u"v", u"<X b=\"v\">t</X>"},
        {u"<X b=c/>t</X>", u"d", u"v", u"<X b=c/ d=\"v\">t</X>"},
        {u"<a<=c/>", u"x", u"v", u"<a<=c x=\"v\"/>"},        // still empty
        {u"<B x=a/ />", u"n", u"v", u"<B x=a/ n=\"v\" />"},  // the unquoted value ends before the new one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.document) + u" " + c.name));
        CXmlDoc doc;
        doc.SetDocument(c.document);
        ASSERT_TRUE(doc.FindElement());
        ASSERT_TRUE(doc.SetAttribute(c.name, c.value));
        EXPECT_EQ(doc.GetDocument(), c.result);
        // Reading undoes the escaping, so the comparison is with the value as given and not with
        // the markup.
        EXPECT_EQ(doc.GetAttribute(c.name), c.value);
        ExpectIndexLikeParse(doc);
        // The attributes the document keeps for the tag after the edit are those a fresh scan reads.
        std::vector<std::u16string> kept, scanned;
        const uint32_t element = doc.GetCurrentPosition();
        // This overload reads the attributes the document holds for the element, while the one
        // below that takes a list scans the tag again into that list.
        doc.ForEachAttribute(element, [&](std::u16string_view n, std::u16string_view v) {
            kept.push_back(std::u16string(n) + u"=" + std::u16string(v));
        });
        CXmlDoc::AttributeList list;
        doc.ForEachAttribute(element, list, [&](std::u16string_view n, std::u16string_view v) {
            scanned.push_back(std::u16string(n) + u"=" + std::u16string(v));
        });
        // Comparing the joined lists also catches a wrong order, a missing attribute or one listed
        // twice, which a lookup by name could miss.
        EXPECT_EQ(kept, scanned);
    }
}

TEST(XmlDocEdit, AttributesReadLikeAFreshParseAfterEverySet) {
    struct Step {
        uint32_t element;
        const char16_t* name;
        const char16_t* value;
    };
    // Element numbers are record numbers in document order: 0 stands for the document itself, 1 is
    // r, and 2 and 3 are the two e elements. The steps turn from one element to another and back,
    // so attributes kept for one tag must survive edits to the others. The first two steps turn
    // the first e into <e a="v1" b="1" c=x d="new" />.
    const Step steps[] = {
        {2, u"a", u"v1"},    {2, u"d", u"new"},   {2, u"b", u""},      {2, u"c", u"a longer value"},
        {3, u"x", u"other"}, {2, u"d", u"again"}, {2, u"e", u"after"}, {2, u"a", u"\"q\""},
        {1, u"r", u"root"},  {2, u"f", u"<&>"},   {3, u"x", u""},
    };
    // The list also holds names that an element lacks at a given step, and "a b", which no
    // attribute can have. Both documents must give the same answer for these too.
    const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"x", u"r", u"a b"};
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(u"<r><e a b=\"1\" c=x /><e x='2' /></r>"));
    for (const Step& step : steps) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(step.name) + u"=" + step.value));
        ASSERT_TRUE(doc.SetAttribute(step.element, step.name, step.value));
        EXPECT_EQ(doc.GetAttribute(step.element, step.name), step.value);
        // A new object for each step has nothing kept from earlier steps, so its answers come from
        // the text alone.
        CXmlDoc fresh;
        ASSERT_TRUE(fresh.SetDocument(doc.GetDocument()));
        for (uint32_t element = 1; element <= 3; ++element) {
            for (const char16_t* name : names) {
                EXPECT_EQ(doc.GetAttribute(element, name), fresh.GetAttribute(element, name))
                    << Utf16ToUtf8(doc.GetDocument());
            }
        }
        ExpectIndexLikeParse(doc);
    }
}

TEST(XmlDocEdit, LaterElementsKeepTheirValuesAfterAnEdit) {
    CXmlDoc doc;
    ASSERT_TRUE(
        doc.SetDocument(u"<r><a x=\"1\"><b y=\"2\">t</b></a><c z=\"3\">u<!--k--></c><d><e w=\"4\">v</e></d></r>"));
    std::vector<std::u16string> before;
    // Record 0 is the document and has no tag of its own, so the elements start at 1 and element i
    // is stored at i - 1.
    for (uint32_t i = 1; i < doc.GetRecordCount(); ++i) {
        before.push_back(doc.GetTagName(i) + u"|" + doc.GetElementText(i) + u"|" + doc.GetAttribute(i, u"x") +
                         doc.GetAttribute(i, u"y") + doc.GetAttribute(i, u"z") + doc.GetAttribute(i, u"w"));
    }
    // Lengthen, shorten and lengthen again the start tags of elements at several depths.
    ASSERT_TRUE(doc.SetAttribute(2, u"x", u"a much longer value than before"));  // a
    // An empty value shortens the tag, so the offsets behind it have to move back as well as
    // forward. The element c starts at 30, moves to 60 with the long x, to 59 here and to 79 with
    // the attribute on the root.
    ASSERT_TRUE(doc.SetAttribute(3, u"y", u""));                                 // b
    ASSERT_TRUE(doc.SetAttribute(1, u"extra", u"on the root"));                  // r
    ASSERT_TRUE(doc.SetAttribute(2, u"x", u"1"));
    // With x and y back at their first values, only the 20 units of the root's new attribute
    // remain, and c starts at 50. The root's own entry still matches because "extra" is not among
    // the attributes collected.
    ASSERT_TRUE(doc.SetAttribute(3, u"y", u"2"));
    ExpectIndexLikeParse(doc);
    for (uint32_t i = 1; i < doc.GetRecordCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.GetTagName(i) + u"|" + doc.GetElementText(i) + u"|" + doc.GetAttribute(i, u"x") +
                      doc.GetAttribute(i, u"y") + doc.GetAttribute(i, u"z") + doc.GetAttribute(i, u"w"),
                  before[i - 1]);
    }
    EXPECT_EQ(doc.GetAttribute(1, u"extra"), u"on the root");
}

TEST(XmlDocEdit, AddIntoParentsWithoutContent) {
    struct Case {
        const char16_t* document;
        bool child;  // AddChildElement on the root, else AddElement inside it
        const char16_t* result;
    };
    // An empty element is opened up: its '/' goes, a space before it stays, and an end tag is
    // written. A parent with nothing inside also gets a line break after its start tag. With
    // content there already, be it text, white space or an element, no such break is added, and N
    // goes directly before the end tag, behind any indentation.
    const Case cases[] = {
        {u"<P/>", false, u"<P>\r\n<N/>\r\n</P>"},
        {u"<P />", false, u"<P >\r\n<N/>\r\n</P>"},
        {u"<P a=\"1\"/>", true, u"<P a=\"1\">\r\n<N/>\r\n</P>"},
        {u"<P></P>", false, u"<P>\r\n<N/>\r\n</P>"},
        {u"<P></P>", true, u"<P>\r\n<N/>\r\n</P>"},
        {u"<P>\r\n</P>", false, u"<P>\r\n<N/>\r\n</P>"},
        {u"<P>text</P>", true, u"<P>text<N/>\r\n</P>"},
        {u"<P><Q/>\r\n  </P>", true, u"<P><Q/>\r\n  <N/>\r\n</P>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.document));
        CXmlDoc doc;
        doc.SetDocument(c.document);
        ASSERT_TRUE(doc.FindElement(u"P"));
        // The two ways leave different positions behind: AddChildElement keeps P current and makes
        // N the child position, while AddElement makes N itself current.
        if (c.child) {
            ASSERT_TRUE(doc.AddChildElement(u"N"));
            EXPECT_EQ(doc.GetTagName(doc.GetChildPosition()), u"N");
        } else {
            ASSERT_TRUE(doc.EnterElement());
            ASSERT_TRUE(doc.AddElement(u"N"));
            EXPECT_EQ(doc.GetTagName(), u"N");
        }
        EXPECT_EQ(doc.GetDocument(), c.result);
        ExpectIndexLikeParse(doc);
    }
}

TEST(XmlDocEdit, AddInTheMiddle) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(u"<r>\r\n<a>1</a>\r\n<c>3</c>\r\n</r>\r\n<!-- tail -->"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    // The new element starts after the line break that follows a and brings its own, so each of
    // the three stays on its own line.
    ASSERT_TRUE(doc.AddElement(u"b", u"2"));  // after a, before c
    EXPECT_EQ(doc.GetDocument(), u"<r>\r\n<a>1</a>\r\n<b>2</b>\r\n<c>3</c>\r\n</r>\r\n<!-- tail -->");
    ExpectIndexLikeParse(doc);
    // Children under b, the second one placed after the first through the child position.
    ASSERT_TRUE(doc.AddChildElement(u"y", u"Y"));
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"b"));
    // Finding y sets the child position, and AddChildElement inserts behind that position. This is
    // how z comes to stand after y.
    ASSERT_TRUE(doc.FindChildElement());
    ASSERT_TRUE(doc.AddChildElement(u"z", u"Z"));
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"b"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"x", u"X"));  // no current element: last child of b
    EXPECT_EQ(doc.GetDocument(),
              u"<r>\r\n<a>1</a>\r\n<b>2<y>Y</y>\r\n<z>Z</z>\r\n<x>X</x>\r\n</b>\r\n<c>3</c>\r\n</r>\r\n<!-- tail -->");
    ExpectIndexLikeParse(doc);
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    // c lies behind the inserted elements, so its text is found only if its offsets moved along
    // with them.
    ASSERT_TRUE(doc.FindElement(u"c"));
    EXPECT_EQ(doc.GetElementText(), u"3");
}

TEST(XmlDocEdit, PositionsStayOnTheirElements) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(u"<r><a><x/></a><b/></r>"));
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    ASSERT_TRUE(doc.FindChildElement(u"x"));
    // The edited tag belongs to the parent, ahead of both a and x, so the text under all three
    // positions moves or changes. The new attribute adds 18 units.
    ASSERT_TRUE(doc.SetAttribute(doc.GetParentPosition(), u"long", u"0123456789"));
    EXPECT_EQ(doc.GetTagName(doc.GetParentPosition()), u"r");
    EXPECT_EQ(doc.GetTagName(), u"a");
    EXPECT_EQ(doc.GetTagName(doc.GetChildPosition()), u"x");
    // The search goes on from the current element, so finding b shows that a still has its place
    // among its siblings.
    ASSERT_TRUE(doc.FindElement(u"b"));
    EXPECT_EQ(doc.GetDocument(), u"<r long=\"0123456789\"><a><x/></a><b/></r>");
}

TEST(XmlDocEdit, DocumentLevel) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(u"<?xml version=\"1.0\"?>\r\n<a/>\r\n"));
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.AddElement(u"b"));
    // At document level b goes directly behind a, ahead of the line break that was there. That
    // break and the one b brings both end up at the end of the text.
    EXPECT_EQ(doc.GetDocument(), u"<?xml version=\"1.0\"?>\r\n<a/><b/>\r\n\r\n");
    EXPECT_FALSE(doc.IsWellFormed());  // two elements at document level
    ExpectIndexLikeParse(doc);
    CXmlDoc appended;
    // SetDocument returns false because there is no root element, yet the text is kept and can be
    // edited. Adding the missing root below makes the document well-formed without another parse.
    EXPECT_FALSE(appended.SetDocument(u"<!-- c -->"));
    ASSERT_TRUE(appended.AddElement(u"r"));
    EXPECT_EQ(appended.GetDocument(), u"<!-- c --><r/>\r\n");
    EXPECT_TRUE(appended.IsWellFormed());
}

TEST(XmlDocEdit, ElementOptions) {
    struct Case {
        const char16_t* value;
        uint32_t options;
        const char16_t* markup;
    };
    // The options shape the markup and not the value read back. kElementSpacedEmpty matters only
    // to an empty element, so it changes nothing for "v". kElementNoEndTag leaves an open start
    // tag. Quotes stay as they are in element text, unlike in attribute values.
    const Case cases[] = {
        {u"", 0, u"<N/>\r\n"},
        {u"", CXmlDoc::kElementSpacedEmpty, u"<N />\r\n"},
        {u"", CXmlDoc::kElementNoLineBreaks, u"<N/>"},
        {u"", CXmlDoc::kElementNoEndTag, u"<N>\r\n"},
        {u"a<b & c'\"", 0, u"<N>a&lt;b &amp; c'\"</N>\r\n"},
        {u"x]]>y", CXmlDoc::kElementCData, u"<N><![CDATA[x]]]]><![CDATA[>y]]></N>\r\n"},
        {u"v", CXmlDoc::kElementNoLineBreaks | CXmlDoc::kElementSpacedEmpty, u"<N>v</N>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        CXmlDoc doc;
        ASSERT_TRUE(doc.AddElement(u"N", c.value, c.options));
        EXPECT_EQ(doc.GetDocument(), c.markup);
        // Reading gives the original value whichever way it was written: the entities are resolved
        // and the two CDATA sections are joined again to "x]]>y".
        EXPECT_EQ(doc.GetElementText(), c.value);
        EXPECT_EQ(CheckIndex(doc), "");
    }
    CXmlDoc doc;
    ASSERT_TRUE(doc.AddElement(u"P", {}, CXmlDoc::kElementNoLineBreaks));
    // With this option the break after the parent's start tag is left out too. Without it, opening
    // up an empty parent would write one.
    ASSERT_TRUE(doc.AddChildElement(u"C", {}, CXmlDoc::kElementNoLineBreaks));
    EXPECT_EQ(doc.GetDocument(), u"<P><C/></P>");
    ExpectIndexLikeParse(doc);
}

TEST(XmlDocEdit, FailuresChangeNothing) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(u"<r><a/></r>"));
    // This is a separate copy, so an edit to the document could not change both sides of the later
    // comparison.
    const std::u16string text(doc.GetDocument());
    // Loading a document selects nothing; FindElement has to come first. Adding a child fails for
    // the same reason, as there is no element to put it in.
    EXPECT_FALSE(doc.SetAttribute(u"x", u"1"));  // no current element
    EXPECT_FALSE(doc.AddChildElement(u"c"));
    // The document has three records, so 42 names no element.
    EXPECT_FALSE(doc.SetAttribute(42, u"x", u"1"));
    ASSERT_TRUE(doc.FindElement());
    // An element without an end tag has nowhere to end its text, so a value together with this
    // option is refused.
    EXPECT_FALSE(doc.AddElement(u"n", u"value", CXmlDoc::kElementNoEndTag));
    // A tag name must not start with a digit or '-', nor hold white space, quotes, or any of the
    // characters / > = ? that appear here.
    for (const char16_t* name : {u"", u"a b", u"1x", u"-x", u"a\"b", u"a'b", u"a/b", u"a>b", u"a=b", u"a?b"}) {
        EXPECT_FALSE(doc.AddElement(name)) << Utf16ToUtf8(name);
        EXPECT_FALSE(doc.AddChildElement(name)) << Utf16ToUtf8(name);
    }
    // The rules for attribute names are not the same as for tags: a leading digit is absent from
    // this list, since SetAttribute takes the name "0".
    for (const char16_t* name : {u"", u"a b", u"x=", u"q\"", u"q'", u"a>", u"a/", u"a?", u"<a"}) {
        EXPECT_FALSE(doc.SetAttribute(name, u"v")) << Utf16ToUtf8(name);
    }
    // The length is given because a literal passed alone would end at the zero. A zero unit ends
    // the document when it is parsed, so writing one would cut off the text behind it.
    const std::u16string withZero(u"a\0b", 3);
    EXPECT_FALSE(doc.AddElement(u"n", withZero));
    EXPECT_FALSE(doc.SetAttribute(u"x", withZero));
    EXPECT_EQ(doc.GetDocument(), text);
    EXPECT_EQ(doc.GetTagName(), u"r");
    // Position 0 means that there is no child position: the refused AddChildElement calls have not
    // set one.
    EXPECT_EQ(doc.GetChildPosition(), 0u);
    // The records are the document, r and a; a refused call must not leave one behind.
    EXPECT_EQ(doc.GetRecordCount(), 3u);

    // A start tag that ends in a quote the attribute scan sees opened and never closed (the tag
    // name r='a), or in an '=' still waiting for its value: a new attribute would be read as part
    // of that once the document is parsed again.
    // Or in an unquoted value that runs up to the '/' of an empty element: the new attribute would go
    // before the '/' and cut that value short.
    for (const char16_t* document :
         {u"<r='a>t</r='a>", u"<r a= >t</r>", u"<r=>t</r=>", u"<a<= />", u"<A><B x=a\"1\"/></A>"}) {
        ASSERT_TRUE(doc.SetDocument(document));
        ASSERT_TRUE(doc.FindElement());
        // Only the last document has a child, and there the tag under test is B and not the root.
        // A firstChild of 0 means no children.
        if (doc.GetElementRecord(doc.GetCurrentPosition())->firstChild != 0) {
            ASSERT_TRUE(doc.FindChildElement());
        }
        const uint32_t element = doc.GetChildPosition() != 0 ? doc.GetChildPosition() : doc.GetCurrentPosition();
        // Only B has an x; for the other tags this reads as empty both times. For B it shows that
        // the refused call left the unquoted value whole.
        const std::u16string x = doc.GetAttribute(element, u"x");
        EXPECT_FALSE(doc.SetAttribute(element, u"n", u"v")) << Utf16ToUtf8(document);
        EXPECT_EQ(doc.GetDocument(), document);
        EXPECT_EQ(doc.GetAttribute(element, u"x"), x);
    }
}

TEST(XmlDocEdit, Escaping) {
    struct Case {
        const char16_t* in;
        uint32_t options;
        const char16_t* out;
    };
    // Without options '&' is escaped even where it starts a reference, so "&amp;" becomes
    // "&amp;amp;" and reads back as typed. With kEscapeKeepReferences a reference stays if a '#'
    // form or a name runs up to the ';'. In "&;" the name is missing, and in "&a b;" the space
    // breaks it off, so those are escaped.
    const Case cases[] = {
        {u"a<b & c", 0, u"a&lt;b &amp; c"},
        {u"'\"", 0, u"'\""},
        {u"'\"", CXmlDoc::kEscapeQuotes, u"&apos;&quot;"},
        {u"x > y", 0, u"x &gt; y"},
        {u"&amp; &#65; &x-y.z; &_a; &\u00e9; & &; &a b;", CXmlDoc::kEscapeKeepReferences,
         u"&amp; &#65; &x-y.z; &_a; &\u00e9; &amp; &amp;; &amp;a b;"},
        {u"&amp;", 0, u"&amp;amp;"},
        {u"", 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.in));
        EXPECT_EQ(CXmlDoc::EscapeText(c.in, c.options), c.out);
    }
    // A section would end at the first "]]>", so the text is split inside it: "]]" closes one
    // section and '>' opens the next. Two such places give three sections, the last holding only
    // '>'.
    EXPECT_EQ(CXmlDoc::EncodeCData(u"a]]>b]]>"), u"<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>");
    EXPECT_EQ(CXmlDoc::EncodeCData(u""), u"<![CDATA[]]>");
}

TEST(XmlDocEdit, RoundTripOfAwkwardValues) {
    const std::vector<std::u16string> values = {
        u"plain",
        u"<tag> & \"quoted\" 'single'",
        u"&#65; &amp; &lt;",  // references written by the user stay text
        u"]]> and <![CDATA[",
        u"\u00c4rger \u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2 \u4e2d\u6587 \U0001F600",
        u"  leading and trailing  ",
        u"line\r\nbreak\ttab",
        u"x",
    };
    CXmlDoc writer;
    ASSERT_TRUE(writer.AddElement(u"root"));
    ASSERT_TRUE(writer.EnterElement());
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(writer.AddElement(u"item", values[i]));
        ASSERT_TRUE(writer.SetAttribute(u"value", values[i]));
        ASSERT_TRUE(writer.SetAttribute(u"index", DecimalText(int64_t(i))));
        // The values are taken from the far end here, so item 0 gets "x". With eight values, i and
        // 7 - i are never equal, so a mix-up of the two attributes would show. The name itself is
        // outside ASCII.
        ASSERT_TRUE(writer.SetAttribute(u"\u540d\u524d", values[values.size() - 1 - i]));
        // The child is added without entering the item, so the item stays current and the next one
        // becomes its sibling.
        ASSERT_TRUE(writer.AddChildElement(u"cdata", values[i], CXmlDoc::kElementCData));
    }
    ASSERT_TRUE(writer.LeaveElement());

    CXmlDoc reader;
    ASSERT_TRUE(reader.SetDocument(writer.GetDocument()));
    ASSERT_TRUE(reader.FindElement(u"root"));
    ASSERT_TRUE(reader.EnterElement());
    size_t i = 0;
    // Each call moves on to the next item and fails after the last, which ends the loop.
    for (; reader.FindElement(u"item"); ++i) {
        SCOPED_TRACE(i);
        // This must stop the test and not just report, because values[i] below would read past the
        // end if there were too many items.
        ASSERT_LT(i, values.size());
        // White space comes back exactly as written: the line break and the tab in the value are
        // not turned into spaces.
        EXPECT_EQ(reader.GetAttribute(u"value"), values[i]);
        EXPECT_EQ(reader.GetAttribute(u"index"), DecimalText(int64_t(i)));
        EXPECT_EQ(reader.GetAttribute(u"\u540d\u524d"), values[values.size() - 1 - i]);
        ASSERT_TRUE(reader.FindChildElement(u"cdata"));
        EXPECT_EQ(reader.GetElementText(reader.GetChildPosition()), values[i]);
        // The item holds a child now, so its own text reads as empty; the writer's copy agrees.
        EXPECT_EQ(reader.GetElementText(), u"");
    }
    // Too few items would end the loop without a failure, so the count is checked here.
    EXPECT_EQ(i, values.size());
    // Without child elements the texts come back too.
    CXmlDoc flat;
    ASSERT_TRUE(flat.AddElement(u"root"));
    ASSERT_TRUE(flat.EnterElement());
    for (const std::u16string& v : values) ASSERT_TRUE(flat.AddElement(u"v", v));
    CXmlDoc flatReader;
    ASSERT_TRUE(flatReader.SetDocument(flat.GetDocument()));
    ASSERT_TRUE(flatReader.FindElement());
    ASSERT_TRUE(flatReader.EnterElement());
    for (const std::u16string& v : values) {
        // The elements share one name, so repeated searches step through them in the order in
        // which they were added.
        ASSERT_TRUE(flatReader.FindElement(u"v"));
        EXPECT_EQ(flatReader.GetElementText(), v);
    }
}

}  // namespace
}  // namespace editusr
