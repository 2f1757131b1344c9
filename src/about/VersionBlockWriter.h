#pragma once
// Builds a version information block (VS_VERSIONINFO: the fixed file information, a StringFileInfo with
// string tables keyed by translation, a VarFileInfo with the translations), the form the program's
// version resource takes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace editusr {

struct VersionTranslation {
    uint16_t language;  // e.g. 0x0409
    uint16_t codePage;  // e.g. 0x04E4 (1252)
};

struct VersionStringTable {
    std::u16string key;  // eight hexadecimal digits: language then code page, e.g. u"040904E4"
    std::vector<std::pair<std::u16string, std::u16string>> strings;  // name, text
};

struct VersionBlockContent {
    // The 13 words of the fixed file information; nullopt writes the block without it.
    std::optional<std::array<uint32_t, 13>> fixedInfo;
    std::vector<VersionStringTable> stringTables;  // none: no StringFileInfo
    // nullopt: no VarFileInfo at all; an empty list: a Translation value of no entries.
    std::optional<std::vector<VersionTranslation>> translations;
};

class CVersionBlockWriter {
public:
    static constexpr uint32_t kFixedSignature = 0xFEEF04BD;

    // The fixed file information of a version "major.minor.patch.build" (missing parts are 0), for an
    // application file.
    static std::array<uint32_t, 13> FixedInfoFor(const std::u16string& version);

    // The block, little-endian, every node aligned to 32 bits. Empty when a node would exceed the 65535
    // bytes its length field can tell.
    static std::vector<uint8_t> Build(const VersionBlockContent& content);
};

}  // namespace editusr
