#pragma once
// The program's version resource: a version information block kept in the section ".editusr_version" of
// the program file (ELF), found and queried as the system's version functions do.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editusr {

inline constexpr char kVersionSectionName[] = ".editusr_version";

// The size of the file's version information block; 0 when the file cannot be read, is not an ELF file
// or has no such block.
uint32_t GetFileVersionInfoSize(const std::u16string& path);

// Reads the block into data (at most size bytes). False when there is none.
bool GetFileVersionInfo(const std::u16string& path, uint32_t size, std::vector<uint8_t>& data);

// One value of a block, by a path of keys separated by '\' (keys compared ignoring case):
// "\" the fixed file information, "\VarFileInfo\Translation" the translations,
// "\StringFileInfo\040904E4\ProductName" a text. False when the path leads nowhere or has no value.
struct VersionValue {
    std::span<const uint8_t> bytes;  // the value as stored
    bool isText = false;

    // A text value up to its terminating zero.
    std::u16string Text() const;
};
bool VerQueryValue(std::span<const uint8_t> block, std::u16string_view subBlock, VersionValue& value);

}  // namespace editusr
