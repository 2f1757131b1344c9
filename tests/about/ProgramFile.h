/*
 * Builds an ELF image in memory with just what a reader needs to find sections by name, and writes
 * such bytes to disk. MakeElf first computes all offsets, then copies the contents, the section
 * table and last the header into one zero-filled buffer. One template serves both widths because
 * the 64 and 32 bit structures share their field names.
 */
#pragma once
// Test program files: minimal ELF files, 64 or 32 bit, with or without a ".editusr_version" section.

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace editusr::testing_files {

template <class Header, class SectionHeader>
std::vector<uint8_t> MakeElf(const std::vector<uint8_t>* versionBlock, unsigned char elfClass) {
    // The explicit length keeps the embedded zeros, at the first of which the string would
    // otherwise end. The 35 bytes include the literal's own closing zero; the offsets 1, 7 and 24
    // below are where the three names start.
    const std::string names = std::string("\0.text\0.editusr_version\0.shstrtab\0", 35);
    const uint32_t textName = 1, versionName = 7, namesName = 24;
    const uint8_t text[4] = {0xC3, 0x90, 0x90, 0x90};
    const size_t versionSize = versionBlock != nullptr ? versionBlock->size() : 0;
    // The null section, .text and the names, plus the version section when there is a block.
    const size_t sectionCount = versionBlock != nullptr ? 4 : 3;

    // Header, .text, the version block, the section names and the section table, each 8-aligned.
    auto next = [](size_t at) { return (at + 7) / 8 * 8; };
    // For 64 bit the header takes 64 bytes, so .text is at 64 and the version block at 72, the 68
    // after the code rounded up. For 32 bit the header takes 52, which gives 56 and 64.
    const size_t textAt = next(sizeof(Header));
    const size_t versionAt = next(textAt + sizeof text);
    const size_t namesAt = next(versionAt + versionSize);
    const size_t sectionsAt = next(namesAt + names.size());
    std::vector<uint8_t> file(sectionsAt + sectionCount * sizeof(SectionHeader), 0);
    std::memcpy(file.data() + textAt, text, sizeof text);
    // The size is 0 for a null block as well, so the pointer is only followed when there are bytes
    // to copy.
    if (versionSize != 0) std::memcpy(file.data() + versionAt, versionBlock->data(), versionSize);
    std::memcpy(file.data() + namesAt, names.data(), names.size());

    SectionHeader sections[4] = {};  // [0] is the null section
    size_t count = 1;
    sections[count].sh_name = textName;
    sections[count].sh_type = SHT_PROGBITS;
    sections[count].sh_flags = SHF_ALLOC | SHF_EXECINSTR;
    sections[count].sh_offset = textAt;
    sections[count++].sh_size = sizeof text;
    if (versionBlock != nullptr) {
        sections[count].sh_name = versionName;
        sections[count].sh_type = SHT_PROGBITS;
        sections[count].sh_flags = SHF_ALLOC;
        sections[count].sh_offset = versionAt;
        sections[count++].sh_size = versionSize;
    }
    sections[count].sh_name = namesName;
    sections[count].sh_type = SHT_STRTAB;
    sections[count].sh_offset = namesAt;
    sections[count++].sh_size = names.size();
    std::memcpy(file.data() + sectionsAt, sections, count * sizeof(SectionHeader));

    // The entry point and program header fields stay zero: the file is there to be read by its
    // sections, not to be run.
    Header header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elfClass;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = elfClass == ELFCLASS64 ? EM_X86_64 : EM_386;
    header.e_version = EV_CURRENT;
    header.e_shoff = sectionsAt;
    header.e_ehsize = sizeof(Header);
    header.e_shentsize = sizeof(SectionHeader);
    header.e_shnum = static_cast<uint16_t>(count);
    // The names section is added last, so its index is 3 with a version section and 2 without.
    header.e_shstrndx = static_cast<uint16_t>(count - 1);
    std::memcpy(file.data(), &header, sizeof header);
    return file;
}

// A program file with the block (nullptr: without a version section), 64 or 32 bit.
inline std::vector<uint8_t> MakeProgramFile(const std::vector<uint8_t>* versionBlock, bool elf64 = true) {
    return elf64 ? MakeElf<Elf64_Ehdr, Elf64_Shdr>(versionBlock, ELFCLASS64)
                 : MakeElf<Elf32_Ehdr, Elf32_Shdr>(versionBlock, ELFCLASS32);
}

// An existing file is replaced, which lets a test write many variants under one name.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace editusr::testing_files
