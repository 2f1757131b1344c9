/*
 * Keeps a set of distinct texts and a second set of their folded forms, with a count for each
 * form. Add fills the first set and goes on to the second only for a new text; CountNoCase reads
 * the second set alone and GetSorted the first. Both sets append to one character buffer and refer
 * to it by offset, so the buffer may move as it grows, but it has to be cleared together with
 * them.
 */
#include "usersfile/DescriptionList.h"

#include <algorithm>
#include <functional>

#include "platform/Text.h"

namespace editusr {

namespace {

uint64_t HashOf(std::u16string_view text) {
    return std::hash<std::u16string_view>{}(text);
}

}  // namespace

void CDescriptionList::Clear() {
    m_texts.clear();
    m_listed = {};
    m_folded = {};
    m_counts.clear();
}

// ASCII text folds to its lower case without a call into the case tables.
void CDescriptionList::Fold(std::u16string_view text, std::u16string& out) {
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; })) {
        out = FoldCase(text);
        return;
    }
    out.assign(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
}

void CDescriptionList::Place(Table& table, uint32_t index, uint64_t hash) {
    const size_t mask = table.cells.size() - 1;
    // The mask works as a remainder because the table size is a power of two. The probe ends only
    // at a free cell, so the caller makes room first.
    size_t cell = hash & mask;
    while (table.cells[cell] != 0) cell = (cell + 1) & mask;
    // The index is stored plus 1 because 0 marks a free cell: index 0 gives a lower half of 1.
    table.cells[cell] = (hash & 0xFFFFFFFF00000000u) | (uint64_t(index) + 1);
}

// Makes room for `count` texts in all at a load of at most one half.
void CDescriptionList::Grow(Table& table, size_t count) {
    // Sizes start at 64 and double: 32 texts fit in 64 cells, 33 need 128. Half the cells stay
    // free, which keeps probes short and lets a failed look-up end.
    size_t size = table.cells.empty() ? 64 : table.cells.size();
    while (size < count * 2) size *= 2;
    if (size == table.cells.size()) return;
    table.cells.assign(size, 0);
    // A text's cell depends on the mask, so a new size means placing every span again.
    for (uint32_t index = 0; index < table.spans.size(); ++index) Place(table, index, HashOf(Text(table.spans[index])));
}

void CDescriptionList::Reserve(size_t count) {
    for (Table* table : {&m_listed, &m_folded}) {
        table->spans.reserve(table->spans.size() + count);
        Grow(*table, table->spans.size() + count);
    }
}

uint32_t CDescriptionList::Find(const Table& table, std::u16string_view text, uint64_t hash) const {
    if (table.cells.empty()) return kNone;
    const size_t mask = table.cells.size() - 1;
    // A free cell proves the text absent, since texts are not removed one by one and leave no gaps
    // in a probe run. Comparing the upper hash halves first spares most text comparisons; the text
    // itself still decides.
    for (size_t cell = hash & mask; table.cells[cell] != 0; cell = (cell + 1) & mask) {
        const uint64_t entry = table.cells[cell];
        const uint32_t index = static_cast<uint32_t>(entry) - 1;
        if ((entry >> 32) == (hash >> 32) && Text(table.spans[index]) == text) return index;
    }
    return kNone;
}

uint32_t CDescriptionList::Insert(Table& table, std::u16string_view text, bool& added) {
    const uint64_t hash = HashOf(text);
    const uint32_t found = Find(table, text, hash);
    added = found == kNone;
    if (!added) return found;
    // Growing comes before the new span is pushed: Grow places every span it finds, and the Place
    // below would then enter this one twice.
    if ((table.spans.size() + 1) * 2 > table.cells.size()) Grow(table, table.spans.size() + 1);
    const uint32_t index = static_cast<uint32_t>(table.spans.size());
    table.spans.push_back({m_texts.size(), text.size()});
    m_texts.append(text);
    Place(table, index, hash);
    return index;
}

void CDescriptionList::Add(std::u16string_view description) {
    bool added = false;
    // Exact repeats stop here, so the counts are of distinct spellings: adding "Pump", "PUMP" and
    // "Pump" lists two texts under one folded form with a count of 2.
    Insert(m_listed, description, added);
    if (!added) return;  // listed already
    Fold(description, m_scratch);
    const uint32_t index = Insert(m_folded, m_scratch, added);
    // A new folded form gets the next index, so pushing one count for it keeps m_counts parallel
    // to the spans of m_folded.
    if (added) m_counts.push_back(0);
    ++m_counts[index];
}

size_t CDescriptionList::CountNoCase(std::u16string_view description) const {
    if (m_counts.empty()) return 0;
    // A local string, as this const method cannot write to m_scratch.
    std::u16string folded;
    Fold(description, folded);
    const uint32_t index = Find(m_folded, folded, HashOf(folded));
    return index == kNone ? 0 : m_counts[index];
}

std::vector<std::u16string> CDescriptionList::GetSorted() const {
    std::vector<std::u16string> sorted;
    sorted.reserve(m_listed.spans.size());
    for (const Span& span : m_listed.spans) sorted.emplace_back(Text(span));
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

}  // namespace editusr
