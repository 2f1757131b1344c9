#pragma once
// The texts the editor shows, by string id: the language file's text where it has one, otherwise
// the built-in text of the string table.

#include <array>
#include <string>
#include <string_view>

namespace editusr {

class CLocalization {
public:
    struct Key {
        std::u16string_view name;  // attribute of the language file's Strings element
        int id;
    };
    static constexpr size_t KeyCount = 80;
    // The keys in the order they are read.
    static const std::array<Key, KeyCount>& Keys();

    // Fills the slots from the language file at path. Without a readable file or without its Strings
    // element every slot stays empty, but the Help slot reads "?".
    void LoadLanguageFile(const std::u16string& path);

    // The localized text of the id, or its built-in text when the slot is empty or the id has no key.
    std::u16string LocalizedText(int id) const;

    // The language file of the program: "EditUsrLangLOC.xml" in the program's folder.
    static std::u16string DefaultPath();

private:
    std::array<std::u16string, KeyCount> m_slots;
};

}  // namespace editusr
