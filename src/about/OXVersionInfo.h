#pragma once
// The version information of a program file: the fixed file information, the translation and the
// twelve standard texts of its version resource.

#include <array>
#include <cstdint>
#include <string>

namespace editusr {

class COXVersionInfo {
public:
    // Reads the version resource of a file. False (everything empty and 0) when it has none.
    bool ReadInfo(const std::u16string& path);
    // Empties every field.
    void Empty();

    bool IsValid() const { return m_valid; }

    // The fixed file information, word by word.
    uint32_t m_signature = 0;
    uint32_t m_structureVersion = 0;
    uint32_t m_fileVersionHigh = 0;
    uint32_t m_fileVersionLow = 0;
    uint32_t m_productVersionHigh = 0;
    uint32_t m_productVersionLow = 0;
    uint32_t m_fileFlagsMask = 0;
    uint32_t m_fileFlags = 0;
    uint32_t m_fileOS = 0;
    uint32_t m_fileType = 0;
    uint32_t m_fileSubtype = 0;
    uint32_t m_fileDateHigh = 0;
    uint32_t m_fileDateLow = 0;

    // Language in the upper 16 bits, code page in the lower 16 bits.
    uint32_t m_translation = 0;

    std::u16string m_comments;
    std::u16string m_companyName;
    std::u16string m_fileDescription;
    std::u16string m_fileVersion;
    std::u16string m_internalName;
    std::u16string m_legalCopyright;
    std::u16string m_legalTrademarks;
    std::u16string m_originalFilename;
    std::u16string m_privateBuild;
    std::u16string m_productName;
    std::u16string m_productVersion;
    std::u16string m_specialBuild;

private:
    bool m_valid = false;
};

}  // namespace editusr
