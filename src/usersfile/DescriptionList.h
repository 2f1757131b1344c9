#pragma once
// The descriptions already used in the HMI project, as imported from its description list: each text
// once, and counted by its case-folded form, so that a user's description is matched against all of
// them in one look-up. The texts share one buffer and the look-ups are open-addressed tables of
// indexes, so that a list of 100,000 entries costs per entry what one of 1,000 does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace editusr {

class CDescriptionList {
public:
    void Clear();
    // Room for `count` more descriptions without growing the look-up tables on the way.
    void Reserve(size_t count);
    // Adds a description; one already listed with the same letters and case is kept once.
    void Add(std::u16string_view description);
    // How many listed descriptions equal `description` ignoring case (full case folding).
    size_t CountNoCase(std::u16string_view description) const;

    size_t GetCount() const { return m_listed.spans.size(); }
    bool IsEmpty() const { return m_listed.spans.empty(); }
    // The descriptions in ascending order of their UTF-16 units.
    std::vector<std::u16string> GetSorted() const;

private:
    // A text in m_texts.
    struct Span {
        size_t start;
        size_t length;
    };
    // Open-addressed set of texts: each cell holds 0 (free) or the index of a span + 1 with the upper
    // half of the text's hash.
    struct Table {
        std::vector<uint64_t> cells;
        std::vector<Span> spans;
    };

    std::u16string_view Text(Span span) const { return {m_texts.data() + span.start, span.length}; }
    // The index of `text` in the table, or kNone.
    uint32_t Find(const Table& table, std::u16string_view text, uint64_t hash) const;
    // The index of `text` in the table, added when it was not there (then `added` is set).
    uint32_t Insert(Table& table, std::u16string_view text, bool& added);
    static void Place(Table& table, uint32_t index, uint64_t hash);
    void Grow(Table& table, size_t count);
    static void Fold(std::u16string_view text, std::u16string& out);

    static constexpr uint32_t kNone = UINT32_MAX;
    std::u16string m_texts;          // every listed text and every folded text, one after another
    Table m_listed;                  // the descriptions as listed
    Table m_folded;                  // their distinct folded forms
    std::vector<uint32_t> m_counts;  // for each folded form, the descriptions that fold to it
    std::u16string m_scratch;
};

}  // namespace editusr
