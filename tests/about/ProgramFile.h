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
    const std::string names = std::string("\0.text\0.editusr_version\0.shstrtab\0", 35);
    const uint32_t textName = 1, versionName = 7, namesName = 24;
    std::vector<uint8_t> text = {0xC3, 0x90, 0x90, 0x90};

    std::vector<uint8_t> file(sizeof(Header), 0);
    auto append = [&](const void* data, size_t size) {
        while (file.size() % 8 != 0) file.push_back(0);
        size_t at = file.size();
        file.insert(file.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return at;
    };
    size_t textAt = append(text.data(), text.size());
    size_t versionAt = versionBlock != nullptr ? append(versionBlock->data(), versionBlock->size()) : 0;
    size_t namesAt = append(names.data(), names.size());

    std::vector<SectionHeader> sections(1);  // the null section
    SectionHeader section{};
    section.sh_name = textName;
    section.sh_type = SHT_PROGBITS;
    section.sh_flags = SHF_ALLOC | SHF_EXECINSTR;
    section.sh_offset = textAt;
    section.sh_size = text.size();
    sections.push_back(section);
    if (versionBlock != nullptr) {
        section = {};
        section.sh_name = versionName;
        section.sh_type = SHT_PROGBITS;
        section.sh_flags = SHF_ALLOC;
        section.sh_offset = versionAt;
        section.sh_size = versionBlock->size();
        sections.push_back(section);
    }
    section = {};
    section.sh_name = namesName;
    section.sh_type = SHT_STRTAB;
    section.sh_offset = namesAt;
    section.sh_size = names.size();
    sections.push_back(section);
    size_t sectionsAt = append(sections.data(), sections.size() * sizeof(SectionHeader));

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
    header.e_shnum = static_cast<uint16_t>(sections.size());
    header.e_shstrndx = static_cast<uint16_t>(sections.size() - 1);
    std::memcpy(file.data(), &header, sizeof header);
    return file;
}

// A program file with the block (nullptr: without a version section), 64 or 32 bit.
inline std::vector<uint8_t> MakeProgramFile(const std::vector<uint8_t>* versionBlock, bool elf64 = true) {
    return elf64 ? MakeElf<Elf64_Ehdr, Elf64_Shdr>(versionBlock, ELFCLASS64)
                 : MakeElf<Elf32_Ehdr, Elf32_Shdr>(versionBlock, ELFCLASS32);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace editusr::testing_files
