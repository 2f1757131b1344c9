// Navigation, tag names, element texts, attributes and unescaping.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "xml/XmlDoc.h"
#include "xml/XmlScan.h"

namespace editusr {
namespace {

// Fixture for the walk below. It puts one entity into the group's Description and another into
// anna's password, gives anna the largest 32-bit level, 4294967295, and gives bob an empty
// password in single quotes, so quoting, unescaping and large numbers kept as text are met in one
// walk.
const char16_t kUsers[] =
    u"<?xml version=\"1.0\"?>\r\n"
    u"<UserAndGroupSettings>\r\n"
    u"<UserGroupsList>\r\n"
    u"<UserGroup>\r\n"
    u"<Name Description=\"Ops &amp; maintenance\" DefLevel=\"3\">Operators</Name>\r\n"
    u"<UsersList>\r\n"
    u"<User>\r\n<Name Password=\"p&lt;1\" Level=\"4294967295\">anna</Name>\r\n</User>\r\n"
    u"<User>\r\n<Name Password='' Level=\"1\">bob</Name>\r\n</User>\r\n"
    u"</UsersList>\r\n"
    u"</UserGroup>\r\n"
    u"</UserGroupsList>\r\n"
    u"</UserAndGroupSettings>\r\n";

TEST(XmlDocRead, ReaderWalksTheUsersDocument) {
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(kUsers));
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(u"UserAndGroupSettings"));
    // Entering makes the found element the parent, so the next FindElement starts with its first
    // child. Without this step the search would go on among the siblings.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"UserGroupsList"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"UserGroup"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"Name"));
    EXPECT_EQ(doc.GetElementText(), u"Operators");
    EXPECT_EQ(doc.GetAttribute(u"Description"), u"Ops & maintenance");
    EXPECT_EQ(doc.GetAttribute(u"DefLevel"), u"3");
    // An absent attribute reads as empty text, just as bob's Password='' does below, so the value
    // alone does not tell the two apart.
    EXPECT_EQ(doc.GetAttribute(u"Language"), u"");
    ASSERT_TRUE(doc.FindElement(u"UsersList"));
    ASSERT_TRUE(doc.EnterElement());
    std::u16string seen;
    // Each round must leave the User it entered: LeaveElement makes that User current again, and
    // the next search starts after it. When no User is left, the failed search keeps bob's element
    // current, so the LeaveElement after the loop climbs to UsersList.
    while (doc.FindElement(u"User")) {
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.FindElement(u"Name"));
        seen += doc.GetElementText() + u":" + doc.GetAttribute(u"Password") + u":" + doc.GetAttribute(u"Level") + u";";
        ASSERT_TRUE(doc.LeaveElement());
    }
    EXPECT_EQ(seen, u"anna:p<1:4294967295;bob::1;");
    ASSERT_TRUE(doc.LeaveElement());  // out of UsersList
    EXPECT_EQ(doc.GetTagName(), u"UsersList");
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), u"UserAndGroupSettings");
    // Parent position 0 is the document itself, which is no element, so the LeaveElement that
    // follows has nowhere to climb and fails.
    EXPECT_EQ(doc.GetParentPosition(), 0u);
    EXPECT_FALSE(doc.LeaveElement());
}

// The text as a view: of the document for plain text, of the caller's string otherwise; the same text
// as GetElementText either way.
TEST(XmlDocRead, ElementTextView) {
    struct Case {
        const char16_t* content;
        // True when the content can be returned as it stands, so the view points straight into the
        // document. An entity, a CDATA section, a comment, a child element, a processing
        // instruction or empty content makes it false.
        bool ofDocument;
    };
    const Case cases[] = {
        {u"anna", true},           {u" two words\r\n", true},   {u"", false},
        {u"a&amp;b", false},       {u"<![CDATA[x<y]]>", false}, {u"a<!-- note -->b", false},
        {u"a<b>inner</b>", false}, {u"<?pi x?>text", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.content));
        CXmlDoc doc;
        ASSERT_TRUE(doc.SetDocument(u"<r><Name>" + std::u16string(c.content) + u"</Name><e/></r>"));
        const std::u16string_view document = doc.GetDocument();
        // Elements are numbered in document order from 1: r is 1, Name is 2 and e is 3. In the one
        // case with a child b inside Name, b takes 3 and e moves to 4.
        for (uint32_t element : {2u, 3u + (c.content == std::u16string_view(u"a<b>inner</b>") ? 1u : 0u)}) {
            std::u16string out = u"old";
            const std::u16string_view view = doc.ElementTextView(element, out);
            EXPECT_EQ(view, doc.GetElementText(element));
            // Compares addresses, not characters: the view's first unit must lie inside the
            // document's buffer. A view built in `out` may hold equal text but falls outside.
            const bool inDocument = view.data() >= document.data() && view.data() < document.data() + document.size();
            EXPECT_EQ(inDocument, element == 2 && c.ofDocument);
        }
    }
    std::u16string out = u"old";
    CXmlDoc doc;
    doc.SetDocument(u"<r/>");
    EXPECT_EQ(doc.ElementTextView(7, out), u"") << "no such element";
}

// A searched name ends at '/', a space, '=' or '[', so "Name[1]" looks for Name. What is left must
// match in full and in letter case, so "Nam" and "name" fail. An empty name takes the next
// element, whatever it is called. "Names" fails although the root has that name, since the search
// runs among the root's children.
TEST(XmlDocRead, NameMatching) {
    struct Case {
        const char16_t* search;
        bool found;
    };
    const Case cases[] = {{u"Name", true},  {u"Nam", false},    {u"Names", false}, {u"Name/x", true}, {u"Name x", true},
                          {u"Name=", true}, {u"Name[1]", true}, {u"name", false},  {u"Namex", false}, {u"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.search));
        CXmlDoc doc;
        doc.SetDocument(u"<Names><Name/></Names>");
        ASSERT_TRUE(doc.FindElement());
        ASSERT_TRUE(doc.EnterElement());
        EXPECT_EQ(doc.FindElement(c.search), c.found);
    }
    CXmlDoc doc;
    doc.SetDocument(u"<Names/>");
    EXPECT_FALSE(doc.FindElement(u"Name"));
}

TEST(XmlDocRead, FailedNavigationChangesNothing) {
    CXmlDoc doc;
    doc.SetDocument(u"text only");
    EXPECT_FALSE(doc.FindElement());
    EXPECT_FALSE(doc.FindChildElement());
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_EQ(doc.GetCurrentPosition(), 0u);

    doc.SetDocument(u"<r><a/><b><c/></b></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"b"));
    const uint32_t parent = doc.GetParentPosition();
    const uint32_t current = doc.GetCurrentPosition();
    EXPECT_FALSE(doc.FindElement(u"a"));  // only siblings after the current element
    EXPECT_EQ(doc.GetParentPosition(), parent);
    EXPECT_EQ(doc.GetCurrentPosition(), current);
    // This moves the child position to c and leaves b current. The second search starts after c,
    // finds nothing and must keep c instead of clearing the position.
    ASSERT_TRUE(doc.FindChildElement(u"c"));
    const uint32_t child = doc.GetChildPosition();
    EXPECT_FALSE(doc.FindChildElement(u"c"));
    EXPECT_EQ(doc.GetChildPosition(), child);
    EXPECT_EQ(doc.GetCurrentPosition(), current);
}

TEST(XmlDocRead, ChildPositionAndEnterLeave) {
    CXmlDoc doc;
    doc.SetDocument(u"<r><a><x/><y/><x/></a><b/></r>");
    // Without a current element FindChildElement first finds the first element.
    ASSERT_TRUE(doc.FindChildElement(u"a"));
    EXPECT_EQ(doc.GetTagName(), u"r");
    EXPECT_EQ(doc.GetTagName(doc.GetChildPosition()), u"a");
    ASSERT_TRUE(doc.EnterElement());  // a becomes current, r the parent
    EXPECT_EQ(doc.GetTagName(), u"a");
    EXPECT_EQ(doc.GetTagName(doc.GetParentPosition()), u"r");
    // Each call goes on after the child found last, so the loop meets the first x, passes over y
    // and meets the second x. The third call fails and keeps the second x as the child, which
    // EnterElement then steps into.
    int xs = 0;
    while (doc.FindChildElement(u"x")) ++xs;
    EXPECT_EQ(xs, 2);
    ASSERT_TRUE(doc.EnterElement());  // the last x found
    EXPECT_EQ(doc.GetTagName(), u"x");
    EXPECT_FALSE(doc.FindElement(u"y"));
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), u"a");
    EXPECT_EQ(doc.GetTagName(doc.GetChildPosition()), u"x");
    ASSERT_TRUE(doc.FindElement(u"b"));
    // The child position belongs to the current element, so moving from a to b clears it.
    EXPECT_EQ(doc.GetChildPosition(), 0u);
    doc.ResetPosition();
    EXPECT_EQ(doc.GetParentPosition() + doc.GetCurrentPosition() + doc.GetChildPosition(), 0u);
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetTagName(), u"r");
}

// A tag name ends at white space, '/', '>', '=', '?' or a backslash, while ':' and letters outside
// ASCII belong to it. So "<a=b>" is named a, and "<ns:tag\r\n/>" keeps its prefix.
TEST(XmlDocRead, TagNames) {
    struct Case {
        const char16_t* document;
        const char16_t* name;
    };
    const Case cases[] = {{u"<a/>", u"a"},         {u"<abc x='1'/>", u"abc"}, {u"<ns:tag\r\n/>", u"ns:tag"},
                          {u"<a=b></a=b>", u"a"},  {u"<a?b/>", u"a"},         {u"<\u00e9t\u00e9/>", u"\u00e9t\u00e9"},
                          {u"<a\\b></a\\b>", u"a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.document));
        CXmlDoc doc;
        doc.SetDocument(c.document);
        ASSERT_TRUE(doc.FindElement());
        EXPECT_EQ(doc.GetTagName(), c.name);
    }
    CXmlDoc doc;
    doc.SetDocument(u"<a/>");
    EXPECT_EQ(doc.GetTagName(0), u"");
    EXPECT_EQ(doc.GetTagName(99), u"");
}

// The text is joined from an element's own text runs and CDATA sections. Text of child elements is
// left out, so v around <w>x</w> is empty. Entities are replaced in text but not in CDATA: "a", "
// &amp; " and "b" join to "a &amp; b".
TEST(XmlDocRead, ElementTexts) {
    struct Case {
        const char16_t* document;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"<v>a &amp; b</v>", u"a & b"},
        {u"<v>  spaced \r\n</v>", u"  spaced \r\n"},
        {u"<v><![CDATA[x<y]]></v>", u"x<y"},
        {u"<v>a<![CDATA[ &amp; ]]>b</v>", u"a &amp; b"},
        {u"<v> a <!-- c --> b </v>", u" a  b "},
        {u"<v>a<!-- c -->  <?p?>\r\n</v>", u"a"},  // whitespace-only runs next to markup are dropped
        {u"<v>&lt;<![CDATA[]]>&gt;</v>", u"<>"},
        {u"<v><w/></v>", u""},
        {u"<v><w>x</w></v>", u""},
        {u"<v/>", u""},
        {u"<v></v>", u""},
        {u"<v>&#65;&#x42;&#0;</v>", u"AB&#0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.document));
        CXmlDoc doc;
        ASSERT_TRUE(doc.SetDocument(c.document));
        ASSERT_TRUE(doc.FindElement());
        EXPECT_EQ(doc.GetElementText(), c.text);
    }
    CXmlDoc doc;
    doc.SetDocument(u"<v>x</v>");
    EXPECT_EQ(doc.GetElementText(0), u"");
    EXPECT_EQ(doc.GetElementText(7), u"");
}

// A quoted value ends at its own kind of quote, so '>' and the other quote are plain characters
// inside it. An unquoted value runs to white space or '>', which is why b=c/ reads as "c/". Names
// are compared whole and with letter case, so a search for x passes over xy and does not match X.
TEST(XmlDocRead, Attributes) {
    struct Case {
        const char16_t* tag;
        const char16_t* name;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"<a x=\"1\" y='2' z=3 w>", u"x", u"1"},
        {u"<a x=\"1\" y='2' z=3 w>", u"y", u"2"},
        {u"<a x=\"1\" y='2' z=3 w>", u"z", u"3"},
        {u"<a x=\"1\" y='2' z=3 w>", u"w", u"w"},  // no '=': the name is the value
        {u"<a x=\"1\" y='2' z=3 w>", u"v", u""},
        {u"<a x=\"1\" y='2' z=3 w>", u"a", u""},  // the tag name is no attribute
        {u"<a 0=\"zero\" 1=\"one\">", u"0", u"zero"},
        {u"<a 0=\"zero\" 1=\"one\">", u"1", u"one"},
        {u"<a x = \"spaced\">", u"x", u"spaced"},
        {u"<a xy=\"1\" x=\"2\">", u"x", u"2"},
        {u"<a x=\"1\" x=\"2\">", u"x", u"1"},  // the first one wins
        {u"<a X=\"1\">", u"x", u""},
        {u"<a x=\"&lt;&#65;&quot;&apos;\">", u"x", u"<A\"'"},
        {u"<a x='say \"hi\"'>", u"x", u"say \"hi\""},
        {u"<a x=\"p>q\" y=\"2\">", u"y", u"2"},
        {u"<a b=c/>", u"b", u"c/"},
        {u"<a b=>", u"b", u""},
        {u"<a b=\"1\"c=\"2\">", u"c", u"2"},
        {u"<a / b=\"1\">", u"b", u""},  // '/' ends the attributes
        {u"<a x=\"1\">", u"x=", u"1"},  // a searched name may go on after '='
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(c.tag) + u" " + c.name));
        CXmlDoc doc;
        doc.SetDocument(std::u16string(c.tag) + u"</a>");
        ASSERT_TRUE(doc.FindElement());
        EXPECT_EQ(doc.GetAttribute(c.name), c.value);
        EXPECT_EQ(doc.GetAttribute(doc.GetCurrentPosition(), c.name), c.value);
    }
    CXmlDoc doc;
    doc.SetDocument(u"<a x=\"1\"/>");
    EXPECT_EQ(doc.GetAttribute(u"x"), u"");  // no current element
    EXPECT_EQ(doc.GetAttribute(0, u"x"), u"");
}

// The quick read of a start tag in the writers' form. What it accepts, the full scan of
// ForEachAttribute reads as exactly those names in that order with the same values, on both scan paths;
// every other form is left to the full scan.
struct AttributeReading {
    // Entry k of names belongs to entry k of values. Both hold views, not copies, so use a reading
    // only while its document exists unchanged. Values stand as in the tag, with entities not yet
    // replaced.
    std::vector<std::u16string_view> names;
    std::vector<std::u16string_view> values;
};

AttributeReading FullScan(const CXmlDoc& doc, uint32_t element) {
    AttributeReading reading;
    doc.ForEachAttribute(element, [&](std::u16string_view name, std::u16string_view value) {
        reading.names.push_back(name);
        reading.values.push_back(value);
    });
    return reading;
}

// Runs `check` once for each scan path this processor has.
template <class Check>
void OnEveryScanPath(Check check) {
    // The scan path is not held by a document but shared, so the one in force on entry is
    // remembered and put back after the loop. A failed ASSERT inside `check` leaves just the
    // callback, so the path is restored then too.
    const XmlScanPath widest = CXmlScan::Path();
    for (const XmlScanPath path : {XmlScanPath::Scalar, XmlScanPath::Avx512}) {
        if (!CXmlScan::SetPath(path)) continue;
        SCOPED_TRACE(path == XmlScanPath::Scalar ? "plain scans" : "wide scans");
        check();
    }
    CXmlScan::SetPath(widest);
}

TEST(XmlDocRead, QuickAttributeReadTakesTheWritersForm) {
    const std::vector<std::u16string_view> xyz{u"x", u"yy", u"Description"};
    // Names of 17 and of 40 units, beside ones of 1 and 16.
    const std::u16string name17 = u"MobileCountryCode", name40(40, u'n'), name16(16, u'm');
    const std::vector<std::u16string_view> long4{u"x", name17, name40, name16};
    struct Case {
        std::u16string tag;
        // Whether ReadAttributesInOrder must accept the tag. False means that the full scan has to
        // be used, not that the attributes cannot be read.
        bool quick;
    };
    const std::u16string longValue(70, u'v');
    const Case cases[] = {
        {u"<a x=\"1\" yy=\"2\" Description=\"3\">", true},
        {u"<a x=\"\" yy=\"\" Description=\"\"/>", true},
        {u"<a\tx=\"1\"\r\n yy=\"p>q\"  Description=\"&amp;" + longValue + u"\" >", true},
        {u"<a x=\"1\" yy=\"2\" Description=\"" + longValue + u"&lt;\" / >", true},
        {u"<a x=\"1\" yy=\"2\">", false},                            // one missing
        {u"<a x=\"1\" Description=\"3\" yy=\"2\">", false},          // another order
        {u"<a x=\"1\" yy=\"2\" Description=\"3\" z=\"4\">", false},  // one more
        {u"<a x=\"1\" yy=\"2\" Description=\"3\" z>", false},        // a bare name after
        {u"<a x=\"1\" yy='2' Description=\"3\">", false},            // single quotes
        {u"<a x=\"1\" yy=\"it's\" Description=\"3\">", true},        // a single quote inside
        {u"<a x=\"1\" yy = \"2\" Description=\"3\">", false},        // white space around '='
        {u"<a x=\"1\"yy=\"2\" Description=\"3\">", false},           // no white space between
        {u"<a x=\"1\" yy=2 Description=\"3\">", false},              // unquoted
        {u"<a x=\"1\" zyy=\"2\" Description=\"3\">", false},         // a longer name
        {u"<a x=\"1\" y=\"2\" Description=\"3\">", false},           // a shorter name
        {u"<a x=\"1\" YY=\"2\" Description=\"3\">", false},          // other letter case
        {u"<a x=\"1\" yy=\"2\" Description=\"3>", false},            // never closed
        {u"<a x=\"1\" & yy=\"2\" Description=\"3\">", false},        // '&' outside a value
        {u"<a x=\"1\" yy=\"2\" Description=\"3\" &>", false},
        {u"<a=\"0\" x=\"1\" yy=\"2\" Description=\"3\">", false},  // '=' after the tag name
        {u"<a \"0\" x=\"1\" yy=\"2\" Description=\"3\">", false},  // a value without a name
        {u"<a x=\"1\" x=\"1\" yy=\"2\" Description=\"3\">", false},
    };
    OnEveryScanPath([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(Utf16ToUtf8(c.tag));
            CXmlDoc doc;
            doc.SetDocument(c.tag + u"</a>");
            std::u16string_view values[3];
            // Starts with all bits set, so the later check for exactly 4 or 0 fails if a
            // successful read does not overwrite the whole mask.
            uint64_t escaped = ~uint64_t(0);
            // Element 1 is the a tag itself. After a refusal nothing more is checked, so what
            // `values` then holds is left open.
            ASSERT_EQ(doc.ReadAttributesInOrder(1, xyz, values, escaped), c.quick);
            if (!c.quick) continue;
            const AttributeReading full = FullScan(doc, 1);
            EXPECT_EQ(full.names, xyz);
            EXPECT_EQ(std::vector<std::u16string_view>(values, values + 3), full.values);
            // Bit k of the mask marks a '&' in values[k]. Among the accepted cases just the third
            // value, Description, holds one, which gives 1 << 2 = 4.
            EXPECT_EQ(escaped, full.values[2].find(u'&') != std::u16string_view::npos ? 4u : 0u);
        }
    });
    for (const std::u16string& value : {std::u16string(u"v"), std::u16string(15, u'v') + u"&", longValue}) {
        const std::u16string tag = u"<a x=\"" + value + u"\" " + name17 + u"=\"" + value + u"\" " + name40 + u"=\"" +
                                   value + u"\" " + name16 + u"=\"" + value + u"\">";
        SCOPED_TRACE(Utf16ToUtf8(tag));
        OnEveryScanPath([&] {
            CXmlDoc doc;
            doc.SetDocument(tag + u"</a>");
            std::u16string_view values[4];
            uint64_t escaped = 0;
            ASSERT_TRUE(doc.ReadAttributesInOrder(1, long4, values, escaped));
            for (std::u16string_view read : values) EXPECT_EQ(read, value);
            // All four values are the same text, so a '&' in it sets all four bits: 1 + 2 + 4 + 8
            // = 15.
            EXPECT_EQ(escaped, value.back() == u'&' ? 15u : 0u);
            std::u16string other = tag;
            // The name is 40 times 'n', so offset 39 is its end. The first 39 units still agree,
            // and a comparison that stopped early would accept the tag.
            other[other.find(name40) + 39] = u'N';  // the last unit of the long name differs
            doc.SetDocument(other + u"</a>");
            EXPECT_FALSE(doc.ReadAttributesInOrder(1, long4, values, escaped));
        });
    }
    CXmlDoc doc;
    doc.SetDocument(u"<a x=\"1\"/>");
    // One slot stands against three names, which is enough because both calls must refuse. A call
    // that may succeed needs room for one value per name.
    std::u16string_view value;
    uint64_t escaped = 0;
    EXPECT_FALSE(doc.ReadAttributesInOrder(0, xyz, &value, escaped)) << "the document is no element";
    EXPECT_FALSE(doc.ReadAttributesInOrder(2, xyz, &value, escaped)) << "no such element";
}

// Start tags put together at random from pieces: whatever the quick read accepts, the full scan reads
// alike. Tags written through SetAttribute are always accepted.
TEST(XmlDocRead, QuickAttributeReadAgreesWithTheFullScan) {
    // Attributes in the accepted form are mixed with single quotes, bare names, unquoted values
    // and loose marks. The open Description=" takes in the pieces after it until a later quote
    // closes it, so names can end up inside a value.
    static const char16_t* const kPieces[] = {
        u" x=\"1\"",    u" yy=\"&amp;\"",
        u" x=\"a&b\"",  u" yy=\"\"",
        u"\tx=\"p>q\"", u" yy='2'",
        u" x",          u" yy=3",
        u"=",           u"\"",
        u"'",           u" ",
        u"\r\n",        u"&",
        u" x = \"4\"",  u" Description=\"",
        u"/",           u"?",
    };
    const std::vector<std::u16string_view> pool{u"x", u"yy", u"Description"};
    // The fixed seed repeats the same tags on each run. The generator lives outside the callback
    // and is not reset, so a second scan path gets other tags than the first.
    std::mt19937 random(16);
    OnEveryScanPath([&] {
        int accepted = 0;
        for (int round = 0; round < 4000; ++round) {
            std::u16string tag = u"<a";
            const size_t pieces = random() % 6;
            for (size_t p = 0; p < pieces; ++p) tag += kPieces[random() % std::size(kPieces)];
            tag += random() % 4 == 0 ? u"/>" : u">";
            CXmlDoc doc;
            doc.SetDocument(tag + u"</a>");
            std::vector<std::u16string_view> names;
            // Asks for 0 to 3 names, drawn with repeats and in random order. With none, a tag may
            // be accepted only if the full scan finds no attribute in it either.
            for (size_t n = random() % 4; n > 0; --n) names.push_back(pool[random() % pool.size()]);
            std::vector<std::u16string_view> values(names.size());
            uint64_t escaped = 0;
            // A refusal is no failure here, since the quick read may leave a tag to the full scan.
            // The count of accepted rounds, checked after the loop, keeps the test from passing on
            // refusals alone.
            if (!doc.ReadAttributesInOrder(1, names, values.data(), escaped)) continue;
            ++accepted;
            SCOPED_TRACE(Utf16ToUtf8(tag));
            const AttributeReading full = FullScan(doc, 1);
            ASSERT_EQ(full.names, names);
            ASSERT_EQ(full.values, values);
            for (size_t k = 0; k < values.size(); ++k)
                ASSERT_EQ((escaped >> k & 1) != 0, values[k].find(u'&') != std::u16string_view::npos);
        }
        EXPECT_GT(accepted, 100) << "the pieces should make many tags of the writers' form";

        // Written by the engine, with values that hold quotes, '&', '<' and '>'.
        CXmlDoc written;
        written.AddElement(u"Name", u"n");
        const std::u16string tricky[] = {u"a\"b", u"it's & <this>", u""};
        for (size_t k = 0; k < pool.size(); ++k) ASSERT_TRUE(written.SetAttribute(pool[k], tricky[k]));
        std::u16string_view values[3];
        uint64_t escaped = 0;
        ASSERT_TRUE(written.ReadAttributesInOrder(written.GetCurrentPosition(), pool, values, escaped))
            << Utf16ToUtf8(written.GetDocument());
        for (size_t k = 0; k < pool.size(); ++k) EXPECT_EQ(CXmlDoc::UnescapeText(values[k]), tricky[k]);
        // The quote in a"b is written as an entity and the second value has its '&' escaped, so
        // bits 0 and 1 are set: 1 + 2 = 3. The empty third value adds nothing.
        EXPECT_EQ(escaped, 3u);
    });
}

// Replacement takes one pass, so "&amp;lt;" becomes "&lt;" and is not read again. Whatever is not
// recognized stays as written. Entity names and the x of a hexadecimal number must be lower case,
// while hexadecimal digits may be either.
TEST(XmlDocRead, Unescape) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // The ';' may stand at most 7 units after the '&': "&#65601;" has it at 7 and is read,
    // "&#123456;" has it at 8 and stays. Of the number the low 16 bits count: 65601 - 65536 = 65
    // gives 'A', while 65536 leaves 0 and is refused like "&#0;".
    const Case cases[] = {
        {u"&lt;&amp;&gt;&apos;&quot;", u"<&>'\""},
        {u"&#65;", u"A"},
        {u"&#x41;&#x6a;&#x6A;", u"Ajj"},
        {u"&#0;", u"&#0;"},
        {u"&#x0;", u"&#x0;"},
        {u"&bogus;", u"&bogus;"},
        {u"&LT;", u"&LT;"},
        {u"&lt", u"&lt"},
        {u"&", u"&"},
        {u"a & b", u"a & b"},
        {u"&amp;lt;", u"&lt;"},
        {u"&#65535;", u"\uffff"},
        {u"&#xFFFF;", u"\uffff"},
        {u"&#65536;", u"&#65536;"},    // low 16 bits are 0
        {u"&#65601;", u"A"},           // low 16 bits
        {u"&#123456;", u"&#123456;"},  // ';' too far
        {u"&#x1F600;", u"&#x1F600;"},  // ';' too far
        {u"&#0065;", u"A"},
        {u"&#6a;", u"&#6a;"},
        {u"&#x;", u"&#x;"},
        {u"&#X41;", u"&#X41;"},
        {u"&#;", u"&#;"},
        {u"&#65", u"&#65"},
        {u"\u00e4&#x3b1;\u4e2d", u"\u00e4\u03b1\u4e2d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.in));
        EXPECT_EQ(CXmlDoc::UnescapeText(c.in), c.out);
    }
    const std::u16string text = u"&amp;&lt;";
    // Length 4 covers "&amp" and leaves out the ';' at offset 4, although it follows in memory.
    // The length is the limit, not the terminating zero.
    EXPECT_EQ(CXmlDoc::UnescapeText(text.data(), 4), u"&amp");  // the entity must fit in the length
    EXPECT_EQ(CXmlDoc::UnescapeText(nullptr, 0), u"");
}

}  // namespace
}  // namespace editusr
