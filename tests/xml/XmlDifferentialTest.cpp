// The engine against libxml2 as an independent oracle: over a corpus of well-formed documents both
// must see the same elements, nesting, attribute values and texts of elements without children.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "xml/XmlDoc.h"

namespace editusr {
namespace {

// libxml2 splits a name into prefix and local part, while the engine reports it as written, so the
// two are joined again: prefix "a" and name "b" give "a:b". A default namespace has no prefix and
// leaves the bare name.
std::string QualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string qualified;
    if (ns != nullptr && ns->prefix != nullptr)
        qualified = std::string(reinterpret_cast<const char*>(ns->prefix)) + ":";
    return qualified + reinterpret_cast<const char*>(name);
}

// Takes ownership of a string allocated by libxml2: it is copied and then freed. Null, as for an
// empty attribute, becomes an empty string.
std::string Take(xmlChar* text) {
    std::string s = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return s;
}

bool HasElementChildren(const xmlNode* node) {
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) return true;
    }
    return false;
}

// Compares the element `node` with the current element of `doc`, then its children, recursively.
void CompareElement(xmlDoc* oracle, xmlNode* node, CXmlDoc& doc, const std::string& path, int& elements) {
    ++elements;
    const std::string name = QualifiedName(node->name, node->ns);
    const std::string where = path + "/" + name;
    EXPECT_EQ(Utf16ToUtf8(doc.GetTagName()), name) << where;
    for (xmlAttr* a = node->properties; a != nullptr; a = a->next) {
        const std::string attribute = QualifiedName(a->name, a->ns);
        const std::string value = Take(xmlNodeListGetString(oracle, a->children, 1));
        EXPECT_EQ(Utf16ToUtf8(doc.GetAttribute(Utf8ToUtf16(attribute))), value) << where << " @" << attribute;
    }
    // libxml2 keeps namespace declarations apart from the attributes, in nsDef, so the loop above
    // does not meet them; the engine returns them like other attributes.
    for (xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next) {
        const std::string attribute =
            ns->prefix != nullptr ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "xmlns";
        EXPECT_EQ(Utf16ToUtf8(doc.GetAttribute(Utf8ToUtf16(attribute))), reinterpret_cast<const char*>(ns->href))
            << where << " @" << attribute;
    }
    if (!HasElementChildren(node)) {
        EXPECT_EQ(Utf16ToUtf8(doc.GetElementText()), Take(xmlNodeGetContent(node))) << where;
        EXPECT_FALSE(doc.FindChildElement()) << where << ": the engine sees a child element";
        return;
    }
    // Text mixed with child elements is not compared with libxml2: for an element with children
    // the engine is expected to give an empty text.
    EXPECT_EQ(doc.GetElementText(), u"") << where;
    ASSERT_TRUE(doc.EnterElement());
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Each FindElement moves on to the next sibling, so the calls must stay in step with the
        // oracle's element nodes; text and comments are skipped before the call.
        ASSERT_TRUE(doc.FindElement()) << where << ": the engine misses " << QualifiedName(c->name, c->ns);
        CompareElement(oracle, c, doc, where, elements);
    }
    EXPECT_FALSE(doc.FindElement()) << where << ": the engine sees more children";
    // Returns to the element itself, so that the caller's next FindElement continues with its
    // sibling.
    ASSERT_TRUE(doc.LeaveElement());
}

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(EDITUSR_TEST_DATA "/xml/differential")) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // The order of directory iteration is unspecified; sorting keeps runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(XmlDifferential, AgreesWithLibxml2) {
    const std::vector<std::filesystem::path> files = CorpusFiles();
    // Guards against a corpus that is missing or mostly gone, with which the loop would pass while
    // checking little.
    ASSERT_GE(files.size(), 20u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Binary mode keeps line ends unchanged, so both parsers start from the same bytes.
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xmlDoc* oracle = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), file.string().c_str(), nullptr,
                                       XML_PARSE_NONET);
        ASSERT_NE(oracle, nullptr) << "libxml2 rejects the document";
        CXmlDoc doc;
        EXPECT_TRUE(doc.SetDocument(Utf8ToUtf16(bytes))) << Utf16ToUtf8(doc.GetParseError());
        EXPECT_EQ(doc.GetParseError(), u"");
        ASSERT_TRUE(doc.FindElement());
        int elements = 0;
        CompareElement(oracle, xmlDocGetRootElement(oracle), doc, "", elements);
        EXPECT_FALSE(doc.FindElement()) << "the engine sees a second root";
        // The engine keeps one record more than there are elements: a document of three elements
        // must report four.
        EXPECT_EQ(doc.GetRecordCount(), uint32_t(elements + 1));
        // Freed only after the comparison, which walks nodes owned by this document.
        xmlFreeDoc(oracle);
    }
}

}  // namespace
}  // namespace editusr
