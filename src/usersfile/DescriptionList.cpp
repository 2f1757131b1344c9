#include "usersfile/DescriptionList.h"

#include <algorithm>

#include "platform/Text.h"

namespace editusr {

void CDescriptionList::Clear() {
    m_entries.clear();
    m_folded.clear();
}

void CDescriptionList::Add(std::u16string_view description) {
    if (m_entries.emplace(description).second) ++m_folded[FoldCase(description)];
}

size_t CDescriptionList::CountNoCase(std::u16string_view description) const {
    if (m_folded.empty()) return 0;
    const auto found = m_folded.find(FoldCase(description));
    return found == m_folded.end() ? 0 : found->second;
}

std::vector<std::u16string> CDescriptionList::GetSorted() const {
    std::vector<std::u16string> sorted(m_entries.begin(), m_entries.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

}  // namespace editusr
