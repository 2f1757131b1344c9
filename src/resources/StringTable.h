#pragma once
// The program's built-in string table: every text the user can see, by string id.

#include <span>
#include <string_view>

namespace editusr {

struct StringTableEntry {
    int id;
    std::u16string_view text;
};

// All entries, in ascending id order.
std::span<const StringTableEntry> StringTableEntries();

// The built-in text of a string id; empty for an id the table does not hold.
std::u16string_view BuiltInString(int id);

}  // namespace editusr
