/*
 * Tests the version block from both sides: the bytes the writer lays out, the lookup of single
 * values by path, and the reading of a whole program file into COXVersionInfo. The file tests
 * build a block, wrap it in a small ELF file in a temporary directory and read it back from there.
 * Damaged and absent blocks check that nothing stale or out of bounds turns up in the fields. The
 * last test reads the block of the running test program.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ProgramFile.h"
#include "about/OXVersionInfo.h"
#include "about/VersionBlockWriter.h"
#include "about/VersionResource.h"
#include "platform/Text.h"

namespace editusr {
namespace {

using testing_files::MakeProgramFile;
using testing_files::WriteFile;

// Low byte first, with the terminating zero unit, as keys are stored in a block.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Low byte first; at + 1 must lie inside the bytes, so tests check the size before they call this.
uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(VersionBlockWriter, LayoutOfNodesKeysAndPadding) {
    // Root without fixed information, holding VarFileInfo with one translation: every node starts on a
    // 32-bit boundary and its length leaves out the padding after it.
    VersionBlockContent content;
    content.translations = std::vector<VersionTranslation>{{0x0409, 0x04E4}};
    // The node header is three 16-bit words: length, value length and type. The root's 108 bytes
    // are 40 for its header and padded key plus the 68 of VarFileInfo.
    std::vector<uint8_t> expected = {0x6C, 0, 0, 0, 0, 0};  // root: 108 bytes, no value, binary
    for (uint8_t b : Utf16Bytes(u"VS_VERSION_INFO")) expected.push_back(b);
    expected.insert(expected.end(), {0, 0});                 // key ends at 38, padded to 40
    // Starts at 40 and runs to the end of the block: 108 - 40 = 68, or 0x44.
    expected.insert(expected.end(), {0x44, 0, 0, 0, 1, 0});  // VarFileInfo: 68 bytes, text
    for (uint8_t b : Utf16Bytes(u"VarFileInfo")) expected.push_back(b);
    expected.insert(expected.end(), {0, 0});                 // 70, padded to 72
    // Starts at 72: 6 header bytes, 24 of key, 2 of padding and 4 of value make 36, or 0x24.
    expected.insert(expected.end(), {0x24, 0, 4, 0, 0, 0});  // Translation: 36 bytes, 4 value bytes, binary
    for (uint8_t b : Utf16Bytes(u"Translation")) expected.push_back(b);
    expected.insert(expected.end(), {0, 0});  // 102, padded to 104
    // Language, then code page, each low byte first.
    expected.insert(expected.end(), {0x09, 0x04, 0xE4, 0x04});
    EXPECT_EQ(CVersionBlockWriter::Build(content), expected);

    // A string: its value length counts UTF-16 units with the terminating zero.
    VersionBlockContent strings;
    strings.stringTables.push_back({u"040904E4", {{u"A", u"B"}}});
    std::vector<uint8_t> block = CVersionBlockWriter::Build(strings);
    // Stops the test on a wrong size, since the offsets read below would otherwise be out of
    // range.
    ASSERT_EQ(block.size(), 116u);
    EXPECT_EQ(WordAt(block, 0), 116);   // root
    // The root key takes the header to 38, padded to 40. This key is 15 units with its zero, so 40
    // + 6 + 30 = 76 is already on a boundary and the table follows without padding.
    EXPECT_EQ(WordAt(block, 40), 76);   // StringFileInfo at 40
    EXPECT_EQ(WordAt(block, 76), 40);   // the table 040904E4 at 76
    // The table's key is 9 units with its zero: 76 + 6 + 18 = 100. The string then takes 6 header
    // bytes, 4 of key, 2 of padding and 4 of value, 16 in all.
    EXPECT_EQ(WordAt(block, 100), 16);  // the string "A" at 100
    // "B" and its zero: 2 units, not 4 bytes.
    EXPECT_EQ(WordAt(block, 102), 2);
    // The type word: 1 for text, where the translation above has 0 for binary.
    EXPECT_EQ(WordAt(block, 104), 1);
    EXPECT_EQ(WordAt(block, 112), u'B');  // the value after "A\0" padded to 112

    // Each 32-bit word packs two parts of the version, the first in the high half. The missing
    // fourth part of 1.2.3 counts as 0, hence 0x00030000.
    EXPECT_EQ(CVersionBlockWriter::FixedInfoFor(u"1.2.3")[2], 0x00010002u);
    EXPECT_EQ(CVersionBlockWriter::FixedInfoFor(u"1.2.3")[3], 0x00030000u);
    EXPECT_EQ(CVersionBlockWriter::FixedInfoFor(u"4.5.6.7")[5], 0x00060007u);
    // 40000 units are 80000 bytes, more than the 65535 a 16-bit length can hold. The writer then
    // gives an empty block.
    EXPECT_TRUE(
        CVersionBlockWriter::Build({{}, {{u"040904E4", {{u"Comments", std::u16string(40000, u'x')}}}}, {}}).empty())
        << "a node longer than its length field can tell is refused";
}

// A block with all the fields COXVersionInfo reads, and a different text in each, so that a mix-up
// of two fields shows.
VersionBlockContent FullContent() {
    VersionBlockContent content;
    content.fixedInfo = CVersionBlockWriter::FixedInfoFor(u"2.1.0.7");
    content.stringTables.push_back({u"040904E4",
                                    {{u"Comments", u"c"},
                                     {u"CompanyName", u"Delvo"},
                                     {u"FileDescription", u"Editor"},
                                     {u"FileVersion", u"2.1.0.7"},
                                     {u"InternalName", u"editusr"},
                                     {u"LegalCopyright", u"(C) Delvo"},
                                     {u"LegalTrademarks", u"TM"},
                                     {u"OriginalFilename", u"editusr.exe"},
                                     {u"PrivateBuild", u"pb"},
                                     {u"ProductName", u"Varnolux Users"},
                                     {u"ProductVersion", u"2.1"},
                                     {u"SpecialBuild", u"sb"}}});
    content.translations = std::vector<VersionTranslation>{{0x0409, 0x04E4}};
    return content;
}

TEST(VerQueryValue, PathsAndKeys) {
    std::vector<uint8_t> block = CVersionBlockWriter::Build(FullContent());
    VersionValue value;
    // The path "\" names the root, whose value is the fixed information: 13 words of 32 bits, 52
    // bytes.
    ASSERT_TRUE(VerQueryValue(block, u"\\", value));
    EXPECT_EQ(value.bytes.size(), 52u);
    EXPECT_FALSE(value.isText);
    ASSERT_TRUE(VerQueryValue(block, u"\\StringFileInfo\\040904E4\\ProductName", value));
    EXPECT_TRUE(value.isText);
    EXPECT_EQ(value.Text(), u"Varnolux Users");
    ASSERT_TRUE(VerQueryValue(block, u"\\stringfileinfo\\040904e4\\PRODUCTNAME", value)) << "keys ignore case";
    EXPECT_EQ(value.Text(), u"Varnolux Users");
    ASSERT_TRUE(VerQueryValue(block, u"\\VarFileInfo\\Translation", value));
    // One translation: a 16-bit language and a 16-bit code page.
    EXPECT_EQ(value.bytes.size(), 4u);
    EXPECT_FALSE(VerQueryValue(block, u"\\StringFileInfo\\041004E4\\ProductName", value));
    EXPECT_FALSE(VerQueryValue(block, u"\\StringFileInfo\\040904E4\\Missing", value));
    EXPECT_FALSE(VerQueryValue(block, u"\\StringFileInfo", value)) << "a node without a value";

    std::vector<uint8_t> other = block;
    // Byte 6 is the first of the root key, right after the three header words, so the 'V' becomes
    // a 'W'.
    other[6] = 'W';  // the root key is no longer VS_VERSION_INFO
    EXPECT_FALSE(VerQueryValue(other, u"\\", value));
}

class VersionFiles : public testing::Test {
protected:
    // Writing under the same name again replaces the file, which the loops over damaged blocks
    // rely on to keep just one.
    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        WriteFile(path, bytes);
        return Utf8ToUtf16(path);
    }
    // Each call takes a new number, so files written earlier in the same test stay as they were.
    std::u16string ProgramWith(const VersionBlockContent& content, bool elf64 = true) {
        std::vector<uint8_t> block = CVersionBlockWriter::Build(content);
        return Write("program" + std::to_string(m_count++), MakeProgramFile(&block, elf64));
    }

    // Deleted with its files when the test's fixture is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(VersionFiles, ReadsEverythingFromTheProgramFile) {
    // The same block in both ELF widths must give the same fields, as the two differ in header and
    // section entry sizes.
    for (bool elf64 : {true, false}) {
        COXVersionInfo info;
        ASSERT_TRUE(info.ReadInfo(ProgramWith(FullContent(), elf64))) << elf64;
        EXPECT_TRUE(info.IsValid());
        EXPECT_EQ(info.m_signature, 0xFEEF04BDu);
        EXPECT_EQ(info.m_structureVersion, 0x00010000u);
        EXPECT_EQ(info.m_fileVersionHigh, 0x00020001u);
        EXPECT_EQ(info.m_fileVersionLow, 0x00000007u);
        EXPECT_EQ(info.m_productVersionLow, 0x00000007u);
        EXPECT_EQ(info.m_fileType, 1u);
        // The language in the high half, the code page in the low half, so its hex digits are the
        // name of the string table.
        EXPECT_EQ(info.m_translation, 0x040904E4u);
        // Both arrays list the fields in the same order; the index printed on failure tells which
        // one differs.
        const std::u16string texts[] = {info.m_comments,        info.m_companyName,      info.m_fileDescription,
                                        info.m_fileVersion,     info.m_internalName,     info.m_legalCopyright,
                                        info.m_legalTrademarks, info.m_originalFilename, info.m_privateBuild,
                                        info.m_productName,     info.m_productVersion,   info.m_specialBuild};
        const std::u16string expected[] = {u"c",       u"Delvo",          u"Editor", u"2.1.0.7",
                                           u"editusr", u"(C) Delvo",      u"TM",     u"editusr.exe",
                                           u"pb",      u"Varnolux Users", u"2.1",    u"sb"};
        for (size_t i = 0; i < 12; ++i) EXPECT_EQ(texts[i], expected[i]) << i;
    }
}

TEST_F(VersionFiles, TranslationChoosesTheStringTable) {
    // Only Italian with code page 1252: the texts of 041004E4, not of the other table.
    VersionBlockContent italian;
    // Placed first so that a reader which ignores the translation and takes the first table gets
    // "English" and fails.
    italian.stringTables.push_back({u"040904E4", {{u"ProductName", u"English"}}});
    italian.stringTables.push_back({u"041004E4", {{u"ProductName", u"Utenti"}, {u"FileVersion", u"3.0"}}});
    italian.translations = std::vector<VersionTranslation>{{0x0410, 0x04E4}};
    COXVersionInfo info;
    ASSERT_TRUE(info.ReadInfo(ProgramWith(italian)));
    EXPECT_EQ(info.m_translation, 0x041004E4u);
    EXPECT_EQ(info.m_productName, u"Utenti");
    EXPECT_EQ(info.m_fileVersion, u"3.0");
    EXPECT_EQ(info.m_signature, 0u) << "no fixed information in this block";

    // Without a translation table, and with an empty one, the texts are read under 040904E4.
    for (bool emptyTable : {false, true}) {
        VersionBlockContent untranslated;
        untranslated.stringTables = italian.stringTables;
        // Otherwise the translations stay unset and the block has no such table at all.
        if (emptyTable) untranslated.translations = std::vector<VersionTranslation>{};
        ASSERT_TRUE(info.ReadInfo(ProgramWith(untranslated)));
        EXPECT_EQ(info.m_translation, 0x040904E4u);
        EXPECT_EQ(info.m_productName, u"English");
        // The same info object held "3.0" from the Italian file. The 040904E4 table has no
        // FileVersion, so the empty text also shows that a new read clears the old values.
        EXPECT_EQ(info.m_fileVersion, u"");
    }
}

TEST_F(VersionFiles, FilesWithoutVersionResource) {
    // An ELF file without the section, a file that isn't ELF, one of no bytes, and a path where no
    // file exists.
    const std::u16string paths[] = {
        Write("plain", MakeProgramFile(nullptr)),
        Write("text", {'h', 'e', 'l', 'l', 'o'}),
        Write("empty", {}),
        Utf8ToUtf16(m_dir.filePath(QStringLiteral("missing")).toStdString()),
    };
    for (const std::u16string& path : paths) {
        EXPECT_EQ(GetFileVersionInfoSize(path), 0u);
        COXVersionInfo info;
        // A failed read must clear the fields too, not only return false.
        info.m_productName = u"stale";
        EXPECT_FALSE(info.ReadInfo(path));
        EXPECT_FALSE(info.IsValid());
        EXPECT_EQ(info.m_productName, u"");
        EXPECT_EQ(info.m_translation, 0u);
    }
}

TEST_F(VersionFiles, DamagedBlocksReadNothingBeyondThemselves) {
    std::vector<uint8_t> good = CVersionBlockWriter::Build(FullContent());
    // Cut short anywhere: the root no longer fits, so no text is read.
    for (size_t size = 1; size < good.size(); size += 3) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        COXVersionInfo info;
        // The result of the read isn't tested here: what matters is that no field is filled from a
        // cut block.
        info.ReadInfo(Write("cut", MakeProgramFile(&cut)));
        EXPECT_EQ(info.m_productName, u"") << size;
        EXPECT_EQ(info.m_signature, 0u) << size;
    }
    // Any length or value-length field overwritten: never a text longer than the block.
    for (size_t at = 0; at + 1 < good.size(); at += 2) {
        // Zero, lengths too small for a node header, one of them odd, and the largest a 16-bit
        // field can hold, far beyond the block.
        for (uint16_t word : {uint16_t{0}, uint16_t{1}, uint16_t{7}, uint16_t{0xFFFF}}) {
            std::vector<uint8_t> bad = good;
            bad[at] = static_cast<uint8_t>(word & 0xFF);
            bad[at + 1] = static_cast<uint8_t>(word >> 8);
            COXVersionInfo info;
            info.ReadInfo(Write("bad", MakeProgramFile(&bad)));
            // Sizes are in units of two bytes, hence the doubling. Some changes leave the block
            // readable, so only the bound is checked, not whether the read succeeds.
            EXPECT_LE(info.m_productName.size() * 2, good.size()) << at;
            EXPECT_LE(info.m_legalCopyright.size() * 2, good.size()) << at;
        }
    }
}

TEST(EmbeddedVersion, TheProgramCarriesItsOwnBlock) {
    COXVersionInfo info;
    // On Linux this link leads to the executable of the running process, so the test program
    // itself must be built with the version section.
    ASSERT_TRUE(info.ReadInfo(u"/proc/self/exe"));
    EXPECT_EQ(info.m_productName, u"EditUsr");
    EXPECT_EQ(info.m_fileVersion, ToU16(EDITUSR_VERSION));
    EXPECT_EQ(info.m_legalCopyright, ToU16(EDITUSR_LEGAL_NOTICE));
    EXPECT_EQ(info.m_translation, 0x040904E4u);
    EXPECT_EQ(info.m_signature, 0xFEEF04BDu);
    // Element 2 is the high word of the file version, with the first two parts of the version
    // number.
    EXPECT_EQ(info.m_fileVersionHigh, CVersionBlockWriter::FixedInfoFor(ToU16(EDITUSR_VERSION))[2]);
}

}  // namespace
}  // namespace editusr
