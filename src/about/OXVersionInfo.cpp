/*
 * Fills a COXVersionInfo from the version resource of a program file. ReadInfo clears the object,
 * loads the whole block through the functions of VersionResource.h, then queries it in turn for
 * the fixed words, the translation and the texts. The translation has to be settled before the
 * texts, because it forms part of their path in the block.
 */
#include "about/OXVersionInfo.h"

#include <cstdio>
#include <vector>

#include "about/VersionResource.h"
#include "platform/Text.h"

namespace editusr {

namespace {

constexpr uint32_t kDefaultTranslation = 0x040904E4;  // U.S. English, code page 1252

// The caller checks that four bytes are present from offset on; the lowest byte comes first.
uint32_t DoubleWordAt(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

}  // namespace

void COXVersionInfo::Empty() {
    *this = COXVersionInfo();
}

bool COXVersionInfo::ReadInfo(const std::u16string& path) {
    Empty();
    uint32_t size = GetFileVersionInfoSize(path);
    if (size == 0) return false;
    std::vector<uint8_t> block(size_t{size} + 1, 0);
    if (!GetFileVersionInfo(path, size, block)) return false;

    VersionValue value;
    // The 13 words take 52 bytes; a block with no fixed part or a shorter one leaves them all at
    // 0.
    if (VerQueryValue(block, u"\\", value) && value.bytes.size() >= 52) {
        uint32_t* words[13] = {
            &m_signature,         &m_structureVersion, &m_fileVersionHigh, &m_fileVersionLow, &m_productVersionHigh,
            &m_productVersionLow, &m_fileFlagsMask,    &m_fileFlags,       &m_fileOS,         &m_fileType,
            &m_fileSubtype,       &m_fileDateHigh,     &m_fileDateLow};
        for (size_t i = 0; i < 13; ++i) *words[i] = DoubleWordAt(value.bytes, 4 * i);
    }

    m_translation = kDefaultTranslation;
    if (VerQueryValue(block, u"\\VarFileInfo\\Translation", value) && value.bytes.size() >= 4) {
        uint32_t first = DoubleWordAt(value.bytes, 0);  // language in the low word, code page in the high word
        // Bytes 09 04 E4 04 read as 0x04E40409 and swap to 0x040904E4, the order used in string
        // table keys. Only the first translation counts.
        m_translation = ((first & 0xFFFF) << 16) | (first >> 16);
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lX", static_cast<unsigned long>(m_translation));  // e.g. 040904E4
    const std::u16string prefix = u"\\StringFileInfo\\" + ToU16(digits) + u"\\";

    struct Key {
        const char16_t* name;
        std::u16string* field;
    };
    const Key keys[] = {
        {u"Comments", &m_comments},
        {u"CompanyName", &m_companyName},
        {u"FileDescription", &m_fileDescription},
        {u"FileVersion", &m_fileVersion},
        {u"InternalName", &m_internalName},
        {u"LegalCopyright", &m_legalCopyright},
        {u"LegalTrademarks", &m_legalTrademarks},
        {u"OriginalFilename", &m_originalFilename},
        {u"PrivateBuild", &m_privateBuild},
        {u"ProductName", &m_productName},
        {u"ProductVersion", &m_productVersion},
        {u"SpecialBuild", &m_specialBuild},
    };
    for (const Key& key : keys) {
        // A text that this string table lacks leaves its field empty, and ReadInfo still succeeds.
        if (VerQueryValue(block, prefix + key.name, value)) *key.field = value.Text();
    }
    m_valid = true;
    return true;
}

}  // namespace editusr
