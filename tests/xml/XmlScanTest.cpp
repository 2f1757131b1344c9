// The tokenizer's wide scans against its plain ones: the same offsets on random text of awkward
// lengths, and the same element index and error from whole parses.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "XmlIndexCheck.h"
#include "platform/Text.h"
#include "xml/XmlDoc.h"
#include "xml/XmlScan.h"

namespace editusr {
namespace {

// Text whose terminating zero is the last unit before a page that may not be read, so that a scan
// reading past the zero faults.
class GuardedText {
public:
    explicit GuardedText(const std::u16string& text) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t bytes = (text.size() + 1) * sizeof(char16_t);
        m_size = (bytes + page - 1) / page * page + page;
        m_block =
            static_cast<char*>(::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_block == MAP_FAILED) std::abort();
        ::mprotect(m_block + m_size - page, page, PROT_NONE);
        m_text = reinterpret_cast<char16_t*>(m_block + m_size - page - bytes);
        std::memcpy(m_text, text.data(), bytes - sizeof(char16_t));
        m_text[text.size()] = 0;
    }
    ~GuardedText() { ::munmap(m_block, m_size); }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;
    const char16_t* Get() const { return m_text; }

private:
    char* m_block = nullptr;
    size_t m_size = 0;
    char16_t* m_text = nullptr;
};

// Units that matter to the scans, often; letters, units above the Basic Latin block and, rarely,
// zero in between.
std::u16string RandomMarkup(std::mt19937& random, size_t length) {
    static const char16_t kUnits[] = {u'>', u'"', u'\'', u'<',      u'a',      u'b',      u' ',      u'=',     u'/',
                                      u'?', u'@', u'&',  u'\u00e9', u'\u3e3e', u'\u8000', u'\uffff', u'\u2226'};
    std::u16string text(length, u'a');
    const int density = static_cast<int>(random() % 4);  // how much of the text is plain letters
    for (char16_t& c : text) {
        if (random() % 4 < static_cast<unsigned>(density)) continue;
        c = random() % 200 == 0 ? u'\0' : kUnits[random() % std::size(kUnits)];
    }
    return text;
}

class XmlScanTest : public testing::Test {
protected:
    void SetUp() override {
        if (!CXmlScan::IsSupported(XmlScanPath::Avx512)) GTEST_SKIP() << "no AVX-512BW here";
        m_widest = CXmlScan::Path();
    }
    void TearDown() override { CXmlScan::SetPath(m_widest); }

    XmlScanPath m_widest = XmlScanPath::Scalar;
};

TEST_F(XmlScanTest, WideScansFindWhatThePlainOnesFind) {
    std::mt19937 random(15);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (size_t n : {127, 128, 129, 191, 192, 193, 1000, 4099}) lengths.push_back(n);
    for (size_t length : lengths) {
        for (int round = 0; round < 8; ++round) {
            const std::u16string text = RandomMarkup(random, length);
            const GuardedText guarded(text);
            const char16_t* t = guarded.Get();
            const uint32_t end = static_cast<uint32_t>(length);
            for (uint32_t i = 0; i <= end; ++i) {
                ASSERT_EQ(CXmlScan::FindTagEndAvx512(t, i, end), CXmlScan::FindTagEndScalar(t, i, end))
                    << "tag end, length " << length << " from " << i;
                ASSERT_EQ(CXmlScan::FindMarkupAvx512(t, i, end), CXmlScan::FindMarkupScalar(t, i, end))
                    << "markup, length " << length << " from " << i;
                // The bounded scans, up to the text's end and to a point before it.
                for (const uint32_t to : {end, end - std::min(end - i, i % 37)}) {
                    for (const char16_t c : {u'"', u'\'', u'\0', u'\u3e3e'}) {
                        ASSERT_EQ(CXmlScan::FindUnitAvx512(t, i, to, c), CXmlScan::FindUnitScalar(t, i, to, c))
                            << "unit " << int(c) << ", length " << length << " from " << i << " to " << to;
                    }
                }
            }
        }
    }
}

// Names compared whole at every length up to and past a few four-unit steps, with the first, a middle
// and the last unit differing, next to memory that may not be read. A plain helper: it runs on every
// processor, not only where the wide scans do.
TEST(XmlScan, SameUnitsAtEveryLength) {
    for (uint32_t n = 0; n <= 40; ++n) {
        std::u16string name;
        for (uint32_t k = 0; k < n; ++k) name += static_cast<char16_t>(u'A' + k % 26);
        const GuardedText a(name);
        EXPECT_TRUE(SameUnits(a.Get(), name.data(), n)) << n;
        for (const uint32_t at : {0u, n / 2, n - 1}) {
            if (n == 0) break;
            std::u16string other = name;
            other[at] = u'\u0141';  // differs in the high byte only
            const GuardedText b(other);
            EXPECT_FALSE(SameUnits(b.Get(), name.data(), n)) << n << " at " << at;
        }
    }
}

// Long values that run over several 64-unit steps, quotes of one kind inside those of the other,
// a '>' in every value, and a value never closed.
TEST_F(XmlScanTest, TagEndAcrossLongValues) {
    struct Case {
        std::u16string tag;
        size_t expected;  // offset of the '>' found, or the text's length
    };
    const std::u16string longValue(150, u'x');
    const std::u16string a = u"a=\"" + longValue + u">'\" ";
    const std::u16string b = u"b='" + longValue + u"\">' ";
    const Case cases[] = {
        {a + b + u">", a.size() + b.size()},
        {a + a + a + u"/>", 3 * a.size() + 1},
        {u"c=\"" + std::u16string(63, u'x') + u"\">", 67},
        {u"c=\"" + std::u16string(64, u'x') + u"\">", 68},
        {u"c='" + std::u16string(200, u'>'), 203},
        {u"c=\"" + std::u16string(200, u'>'), 203},
    };
    for (const Case& c : cases) {
        const GuardedText guarded(c.tag);
        const uint32_t end = static_cast<uint32_t>(c.tag.size());
        EXPECT_EQ(CXmlScan::FindTagEndAvx512(guarded.Get(), 0, end), c.expected) << Utf16ToUtf8(c.tag);
        EXPECT_EQ(CXmlScan::FindTagEndScalar(guarded.Get(), 0, end), c.expected) << Utf16ToUtf8(c.tag);
    }
}

// Documents put together from pieces of markup, well-formed or not: both paths give the same index,
// flags, error and verdict.
TEST_F(XmlScanTest, ParsesAgreeOnEveryPath) {
    static const char16_t* const kPieces[] = {
        u"<a>",
        u"</a>",
        u"<b x=\"1\" y='2'>",
        u"</b>",
        u"<c/>",
        u"<d z=\"v>w\" q='\"'/>",
        u"text ",
        u"\r\n",
        u"<!-- c > -->",
        u"<![CDATA[ <x> ]]>",
        u"<?p ?>",
        u"</x>",
        u"<e a=\"",
        u"'",
        u"\"",
        u">",
        u"<",
        u"&amp;",
        u"<Name Password=\"pw\" Description=\"User &amp; co &lt;line&gt;\" Email=\"u@example.com\">n</Name>",
        u"<!DOCTYPE r [<!ELEMENT r ANY>]>",
        u"<f g='h' i=\"j\" k='l' m=\"n\" o='p' q=\"r\" s='t' u=\"v\">",
    };
    std::mt19937 random(14);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const size_t pieces = 1 + random() % 40;
        for (size_t p = 0; p < pieces; ++p) text += kPieces[random() % std::size(kPieces)];
        if (random() % 3 == 0) text += std::u16string(random() % 100, u'x');
        CXmlDoc wide, plain;
        ASSERT_TRUE(CXmlScan::SetPath(XmlScanPath::Avx512));
        const bool wideWellFormed = wide.SetDocument(text);
        ASSERT_TRUE(CXmlScan::SetPath(XmlScanPath::Scalar));
        const bool plainWellFormed = plain.SetDocument(text);
        ASSERT_EQ(wideWellFormed, plainWellFormed) << Utf16ToUtf8(text);
        ASSERT_EQ(wide.GetParseError(), plain.GetParseError()) << Utf16ToUtf8(text);
        ASSERT_EQ(xmltest::Dump(wide), xmltest::Dump(plain)) << Utf16ToUtf8(text);
        ASSERT_EQ(xmltest::CheckIndex(wide), "") << Utf16ToUtf8(text);
    }
}

}  // namespace
}  // namespace editusr
