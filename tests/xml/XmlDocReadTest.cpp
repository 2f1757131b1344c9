// Navigation, tag names, element texts, attributes and unescaping.

#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "xml/XmlDoc.h"

namespace editusr {
namespace {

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
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"UserGroupsList"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"UserGroup"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"Name"));
    EXPECT_EQ(doc.GetElementText(), u"Operators");
    EXPECT_EQ(doc.GetAttribute(u"Description"), u"Ops & maintenance");
    EXPECT_EQ(doc.GetAttribute(u"DefLevel"), u"3");
    EXPECT_EQ(doc.GetAttribute(u"Language"), u"");
    ASSERT_TRUE(doc.FindElement(u"UsersList"));
    ASSERT_TRUE(doc.EnterElement());
    std::u16string seen;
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
    EXPECT_EQ(doc.GetParentPosition(), 0u);
    EXPECT_FALSE(doc.LeaveElement());
}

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
    EXPECT_EQ(doc.GetChildPosition(), 0u);
    doc.ResetPosition();
    EXPECT_EQ(doc.GetParentPosition() + doc.GetCurrentPosition() + doc.GetChildPosition(), 0u);
    ASSERT_TRUE(doc.FindElement());
    EXPECT_EQ(doc.GetTagName(), u"r");
}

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

TEST(XmlDocRead, Unescape) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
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
    EXPECT_EQ(CXmlDoc::UnescapeText(text.data(), 4), u"&amp");  // the entity must fit in the length
    EXPECT_EQ(CXmlDoc::UnescapeText(nullptr, 0), u"");
}

}  // namespace
}  // namespace editusr
