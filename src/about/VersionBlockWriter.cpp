/*
 * Serialises version data into one byte vector as a tree of nodes. CBlockBuffer writes the bytes,
 * and Build nests its BeginNode and EndNode calls as the tree is nested. A node's length is known
 * only once its content is written, so BeginNode puts a zero there and returns the start that
 * EndNode needs to fill it in. ReadNode in VersionResource.cpp reads the same layout.
 */
#include "about/VersionBlockWriter.h"

#include <cstddef>

namespace editusr {

namespace {

class CBlockBuffer {
public:
    std::vector<uint8_t>& Bytes() { return m_bytes; }

    void Word(uint16_t value) {
        m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void DoubleWord(uint32_t value) {
        Word(static_cast<uint16_t>(value & 0xFFFF));
        Word(static_cast<uint16_t>(value >> 16));
    }
    void Text(const std::u16string& text) {
        for (char16_t unit : text) Word(static_cast<uint16_t>(unit));
        Word(0);
    }
    // Pads to a multiple of four counted from the start of the buffer, which is also the start of
    // the block, so the reader's offsets agree.
    void Align() {
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
    }

    // Starts a node: its header with the length to be patched, the key and the padding after it.
    size_t BeginNode(const std::u16string& key, uint16_t valueLength, uint16_t type) {
        Align();
        // Taken after the padding, which therefore counts in the parent's length but not in that
        // of the sibling before.
        size_t start = m_bytes.size();
        Word(0);
        Word(valueLength);
        Word(type);
        Text(key);
        Align();
        return start;
    }
    // The length covers the node up to its last byte, without padding after it.
    void EndNode(size_t start) {
        size_t length = m_bytes.size() - start;
        if (length > 0xFFFF) m_tooLong = true;
        // Example: Translation with one entry has 6 header bytes, 24 of key, 2 of padding and 4 of
        // value, so 36 is stored.
        m_bytes[start] = static_cast<uint8_t>(length & 0xFF);
        m_bytes[start + 1] = static_cast<uint8_t>((length >> 8) & 0xFF);
    }

    bool TooLong() const { return m_tooLong; }

private:
    std::vector<uint8_t> m_bytes;
    bool m_tooLong = false;
};

constexpr uint16_t kBinary = 0;
constexpr uint16_t kText = 1;

}  // namespace

std::array<uint32_t, 13> CVersionBlockWriter::FixedInfoFor(const std::u16string& version) {
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t part = 0;
    for (char16_t c : version) {
        if (c == u'.') {
            if (++part == 4) break;
        } else if (c >= u'0' && c <= u'9') {
            // Cutting to 16 bits at each digit keeps a part from spilling into its neighbour:
            // 65537 becomes 1. Characters other than digits and dots are skipped.
            parts[part] = (parts[part] * 10 + static_cast<uint32_t>(c - u'0')) & 0xFFFF;
        }
    }
    uint32_t high = (parts[0] << 16) | parts[1];
    uint32_t low = (parts[2] << 16) | parts[3];
    constexpr uint32_t kStructureVersion = 0x00010000;
    constexpr uint32_t kFlagsMask = 0x3F;
    constexpr uint32_t kApplication = 1;
    return {kFixedSignature, kStructureVersion, high, low, high, low, kFlagsMask, 0, 0, kApplication, 0, 0, 0};
}

std::vector<uint8_t> CVersionBlockWriter::Build(const VersionBlockContent& content) {
    CBlockBuffer out;
    size_t root = out.BeginNode(u"VS_VERSION_INFO", content.fixedInfo ? 52 : 0, kBinary);
    if (content.fixedInfo) {
        for (uint32_t word : *content.fixedInfo) out.DoubleWord(word);
    }
    if (!content.stringTables.empty()) {
        size_t fileInfo = out.BeginNode(u"StringFileInfo", 0, kText);
        for (const VersionStringTable& table : content.stringTables) {
            size_t tableStart = out.BeginNode(table.key, 0, kText);
            for (const auto& [name, text] : table.strings) {
                // The value length of a text counts its UTF-16 units with the terminating zero.
                size_t stringStart = out.BeginNode(name, static_cast<uint16_t>(text.size() + 1), kText);
                // A text too long for the 16-bit value length also makes its node longer than
                // 65535 bytes, so Build returns nothing rather than a wrong count.
                out.Text(text);
                out.EndNode(stringStart);
            }
            out.EndNode(tableStart);
        }
        out.EndNode(fileInfo);
    }
    if (content.translations) {
        size_t varInfo = out.BeginNode(u"VarFileInfo", 0, kText);
        size_t var = out.BeginNode(u"Translation", static_cast<uint16_t>(4 * content.translations->size()), kBinary);
        for (const VersionTranslation& translation : *content.translations) {
            out.Word(translation.language);
            out.Word(translation.codePage);
        }
        out.EndNode(var);
        out.EndNode(varInfo);
    }
    out.EndNode(root);
    if (out.TooLong()) return {};
    // Bytes() returns a reference, so without the move the whole vector would be copied.
    return std::move(out.Bytes());
}

}  // namespace editusr
