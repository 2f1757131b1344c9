#pragma once
// The descriptions already used in the HMI project, as imported from its description list: each text
// once, and counted by its case-folded form, so that a user's description is matched against all of
// them in one look-up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace editusr {

class CDescriptionList {
public:
    void Clear();
    // Adds a description; one already listed with the same letters and case is kept once.
    void Add(std::u16string_view description);
    // How many listed descriptions equal `description` ignoring case (full case folding).
    size_t CountNoCase(std::u16string_view description) const;

    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }
    // The descriptions in ascending order of their UTF-16 units.
    std::vector<std::u16string> GetSorted() const;

private:
    std::unordered_set<std::u16string> m_entries;
    std::unordered_map<std::u16string, uint32_t> m_folded;  // folded text -> entries that fold to it
};

}  // namespace editusr
