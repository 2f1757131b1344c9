/*
 * Finds the version section of an ELF file, reads it into memory and looks up values in it. The
 * two GetFileVersionInfo functions each open the file and go through OpenVersionSection and
 * FindVersionSection to FindSection, which walks the section table. VerQueryValue no longer
 * touches the file: it parses nodes of the loaded block with ReadNode and descends with FindChild,
 * one key of the path at a time. Callers ask for the size first, then load the block, then query
 * it.
 */
#include "about/VersionResource.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/File.h"
#include "platform/Text.h"

namespace editusr {

namespace {

constexpr uint64_t kMaxBlock = 0x10000;  // a block's length field has 16 bits

struct SectionPlace {
    uint64_t offset;
    uint64_t size;
};

// An offset above INT64_MAX would turn negative in the cast, so it is refused first. A short read
// counts as failure.
bool ReadAt(CFile& file, uint64_t offset, void* buffer, size_t count) {
    if (offset > static_cast<uint64_t>(INT64_MAX) || file.Seek(static_cast<int64_t>(offset), CFile::begin) < 0) {
        return false;
    }
    return file.Read(buffer, count) == count;
}

// The place of the named section in an ELF file of one class (little-endian only).
template <class Header, class SectionHeader>
std::optional<SectionPlace> FindSection(CFile& file, uint64_t fileLength, const char* name) {
    Header header;
    if (!ReadAt(file, 0, &header, sizeof header)) return std::nullopt;
    // The table is read straight into an array of SectionHeader, so the entry size must match
    // exactly. A section count of 0 is refused, as is a name table index outside the table.
    if (header.e_shentsize != sizeof(SectionHeader) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum) {
        return std::nullopt;
    }
    uint64_t tableEnd = static_cast<uint64_t>(header.e_shoff) + uint64_t{header.e_shnum} * sizeof(SectionHeader);
    if (header.e_shoff == 0 || tableEnd > fileLength) return std::nullopt;
    std::vector<SectionHeader> sections(header.e_shnum);
    if (!ReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(SectionHeader))) return std::nullopt;

    const SectionHeader& names = sections[header.e_shstrndx];
    if (names.sh_type != SHT_STRTAB || uint64_t{names.sh_offset} + names.sh_size > fileLength ||
        names.sh_size > (64u << 20)) {
        return std::nullopt;
    }
    // The extra zero ends a name that runs up to the end of the table, so the comparison below
    // stops there.
    std::vector<char> nameTable(static_cast<size_t>(names.sh_size) + 1, '\0');
    if (!ReadAt(file, names.sh_offset, nameTable.data(), static_cast<size_t>(names.sh_size))) return std::nullopt;

    const size_t nameLength = std::strlen(name);
    for (const SectionHeader& section : sections) {
        if (section.sh_name >= names.sh_size) continue;
        const char* sectionName = nameTable.data() + section.sh_name;
        // Comparing one character more than the name's length takes in the terminating zero, so a
        // longer name that merely begins with this one does not match.
        if (std::strncmp(sectionName, name, nameLength + 1) != 0) continue;
        // A NOBITS section occupies no bytes in the file. The first section of that name decides;
        // later ones are not tried.
        if (section.sh_type == SHT_NOBITS || uint64_t{section.sh_offset} + section.sh_size > fileLength) {
            return std::nullopt;
        }
        return SectionPlace{section.sh_offset, section.sh_size};
    }
    return std::nullopt;
}

std::optional<SectionPlace> FindVersionSection(CFile& file) {
    unsigned char ident[EI_NIDENT];
    int64_t fileLength = file.GetLength();
    if (fileLength <= 0) return std::nullopt;
    auto length = static_cast<uint64_t>(fileLength);
    if (!ReadAt(file, 0, ident, sizeof ident)) return std::nullopt;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;
    std::optional<SectionPlace> place;
    // The class byte chooses the header layout; with any other class, place stays empty.
    if (ident[EI_CLASS] == ELFCLASS64) place = FindSection<Elf64_Ehdr, Elf64_Shdr>(file, length, kVersionSectionName);
    if (ident[EI_CLASS] == ELFCLASS32) place = FindSection<Elf32_Ehdr, Elf32_Shdr>(file, length, kVersionSectionName);
    if (place && place->size > kMaxBlock) place->size = kMaxBlock;
    return place;
}

// The file stays open in the caller's CFile, so GetFileVersionInfo can read the section from it.
std::optional<SectionPlace> OpenVersionSection(const std::u16string& path, CFile& file) {
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone, nullptr)) return std::nullopt;
    return FindVersionSection(file);
}

uint16_t WordAt(std::span<const uint8_t> block, size_t offset) {
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
size_t Aligned(size_t offset) {
    return (offset + 3) & ~size_t{3};
}

// One node of a block: header (length, value length, type), key, value and children.
struct Node {
    size_t start = 0;
    size_t end = 0;  // start + length, within the parent
    std::u16string key;
    std::span<const uint8_t> value;
    bool isText = false;
    size_t childrenStart = 0;
};

// Reads the node at start; limit is the end of its parent. Nothing for a node that does not fit.
std::optional<Node> ReadNode(std::span<const uint8_t> block, size_t start, size_t limit) {
    if (start + 6 > limit) return std::nullopt;
    Node node;
    node.start = start;
    size_t length = WordAt(block, start);
    uint16_t valueLength = WordAt(block, start + 2);
    uint16_t type = WordAt(block, start + 4);
    // A length below 6 cannot even cover the header. A length of 0 would also keep FindChild at
    // the same offset for ever.
    if (length < 6 || start + length > limit) return std::nullopt;
    node.end = start + length;
    size_t at = start + 6;
    for (;; at += 2) {
        if (at + 2 > node.end) return std::nullopt;  // a key without its terminating zero
        uint16_t unit = WordAt(block, at);
        if (unit == 0) break;
        node.key.push_back(static_cast<char16_t>(unit));
    }
    at = Aligned(at + 2);
    node.isText = type == 1;
    // A text's value length counts UTF-16 units; some writers count bytes. The node's end bounds both.
    size_t valueBytes = node.isText ? size_t{valueLength} * 2 : valueLength;
    // A node without a value may end right after its key, before the padding: with its end at 30,
    // at would be 32. Both clamps keep the subspan within the node.
    if (at > node.end) at = node.end;
    if (at + valueBytes > node.end) valueBytes = node.end - at;
    node.value = block.subspan(at, valueBytes);
    node.childrenStart = Aligned(at + valueBytes);
    return node;
}

std::optional<Node> FindChild(std::span<const uint8_t> block, const Node& parent, std::u16string_view key) {
    size_t at = parent.childrenStart;
    while (at < parent.end) {
        std::optional<Node> child = ReadNode(block, at, parent.end);
        // The next sibling's place follows from this node's length, so an unreadable node ends the
        // search.
        if (!child) return std::nullopt;
        if (EqualsNoCase(child->key, key)) return child;
        // The stored length leaves out the padding between siblings, so it is added here.
        at = Aligned(child->end);
    }
    return std::nullopt;
}

}  // namespace

uint32_t GetFileVersionInfoSize(const std::u16string& path) {
    CFile file;
    std::optional<SectionPlace> place = OpenVersionSection(path, file);
    // An empty section also gives 0, the same answer as no section.
    return place ? static_cast<uint32_t>(place->size) : 0;
}

bool GetFileVersionInfo(const std::u16string& path, uint32_t size, std::vector<uint8_t>& data) {
    CFile file;
    std::optional<SectionPlace> place = OpenVersionSection(path, file);
    if (!place || place->size == 0) return false;
    // The file is opened anew, so its section may differ from the size the caller was told; the
    // smaller of the two is read.
    size_t count = static_cast<size_t>(std::min<uint64_t>(size, place->size));
    data.assign(count, 0);
    return ReadAt(file, place->offset, data.data(), count);
}

std::u16string VersionValue::Text() const {
    std::u16string text;
    // An odd last byte is left out.
    for (size_t at = 0; at + 2 <= bytes.size(); at += 2) {
        auto unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

// Walks from the root along the keys of subBlock. Empty parts are skipped, so "\" stays at the
// root, whose value is the fixed information, while "\VarFileInfo\Translation" goes down two
// levels. The bytes returned point into block, which must outlive them; on false, value is left as
// it was.
bool VerQueryValue(std::span<const uint8_t> block, std::u16string_view subBlock, VersionValue& value) {
    std::optional<Node> node = ReadNode(block, 0, block.size());
    if (!node || node->key != u"VS_VERSION_INFO") return false;
    size_t at = 0;
    while (at < subBlock.size()) {
        size_t next = subBlock.find(u'\\', at);
        if (next == std::u16string_view::npos) next = subBlock.size();
        if (next > at) {
            node = FindChild(block, *node, subBlock.substr(at, next - at));
            if (!node) return false;
        }
        at = next + 1;
    }
    // Nodes that only hold children end here with false. An empty text written by
    // CVersionBlockWriter still has its two zero bytes, so it is found and reads as empty.
    if (node->value.empty()) return false;
    value.bytes = node->value;
    value.isText = node->isText;
    return true;
}

}  // namespace editusr
