#include "xml/XmlOpenNames.h"

#include "platform/Text.h"

namespace editusr {

namespace {

// The units after which a shorter name can still match an end tag's name.
constexpr bool IsPartEnd(char16_t c) {
    return c == u'=' || c == u'[' || c == u']';
}

}  // namespace

size_t CXmlOpenNames::Of(std::u16string_view text) {
    uint64_t hash = kHashStart;
    for (char16_t c : text) hash = Step(hash, c);
    return static_cast<size_t>(hash);
}

std::u16string CXmlOpenNames::Key(std::u16string_view name) const {
    return m_noCase ? FoldCase(name) : std::u16string(name);
}

void CXmlOpenNames::Clear(bool noCase) {
    m_noCase = noCase;
    m_counts.clear();
}

void CXmlOpenNames::Add(std::u16string_view name) {
    ++m_counts[Key(name)];
}

void CXmlOpenNames::Remove(std::u16string_view name) {
    const auto found = m_counts.find(Key(name));
    if (found != m_counts.end() && --found->second == 0) m_counts.erase(found);
}

bool CXmlOpenNames::AnyMatches(std::u16string_view endName) const {
    if (m_counts.empty()) return false;
    // Every part of the end name that a name may equal is tried; the parts end where the end name
    // does or before one of the units that end a part. The units that end a part fold to themselves,
    // so a folded end name is the concatenation of its folded pieces.
    std::u16string folded;
    std::u16string_view key = endName;
    if (m_noCase) {
        folded.reserve(endName.size());
        size_t from = 0;
        for (size_t i = 0; i <= endName.size(); ++i) {
            if (i < endName.size() && !IsPartEnd(endName[i])) continue;
            folded += FoldCase(endName.substr(from, i - from));
            if (i < endName.size()) folded += endName[i];
            from = i + 1;
        }
        key = folded;
    }
    uint64_t hash = kHashStart;
    for (size_t i = 0; i <= key.size(); ++i) {
        if (i == key.size() || IsPartEnd(key[i])) {
            if (m_counts.find(Probe{key.substr(0, i), static_cast<size_t>(hash)}) != m_counts.end()) return true;
        }
        if (i < key.size()) hash = Step(hash, key[i]);
    }
    return false;
}

}  // namespace editusr
