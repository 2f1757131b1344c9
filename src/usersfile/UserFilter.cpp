#include "usersfile/UserFilter.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/Text.h"

namespace editusr {

namespace {

char16_t AsciiLowerUnit(char16_t c) {
    return static_cast<char16_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 32 : 0));
}

}  // namespace

UserStates StatesOfFilter(StatusFilter filter) {
    switch (filter) {
        case StatusFilter::All:
            return 0;
        case StatusFilter::Locked:
            return kStateLocked;
        case StatusFilter::Disabled:
            return kStateDisabled;
        case StatusFilter::Expired:
            return kStateExpired;
        case StatusFilter::Expiring:
            return kStateExpiring;
        case StatusFilter::MustChange:
            return kStateMustChange;
        case StatusFilter::Unknown:
            return kStateUnknown;
    }
    return 0;
}

CUserMatcher::CUserMatcher(const CUserQuery& query)
    : m_folded(FoldCase(query.text)),
      m_state(StatesOfFilter(query.status)),
      m_expiringDays(query.expiringDays),
      m_now(query.now) {
    if (query.group) m_group = FoldCase(*query.group);
}

bool CUserMatcher::ContainsFolded(std::u16string_view text, std::u16string_view folded) {
    const size_t n = folded.size();
    if (n == 0) return true;
    // ASCII folds to its lower case, so ASCII text is searched as it is read, with nothing made. The first
    // unit that is not ASCII sends the text to the full folding (which may change its length: "ß" is
    // "ss"); a match found before it is a match, as every unit compared equals a folded unit.
    const size_t size = text.size();
    const char16_t* units = text.data();
    auto matchAt = [&](size_t i) {
        if (n > size - i) return false;
        size_t k = 1;
        while (k < n && AsciiLowerUnit(units[i + k]) == folded[k]) ++k;
        return k == n;
    };
    // Four units a step: the lanes that hold the first folded unit (a letter in either case; setting the
    // case bit may flag a few other units too, which the full compare turns down).
    constexpr uint64_t kLow = 0x0001000100010001u;
    constexpr uint64_t kHigh = 0x8000800080008000u;
    constexpr uint64_t kNotAscii = 0xFF80FF80FF80FF80u;
    const char16_t first = folded[0];
    const bool letter = first >= u'a' && first <= u'z';
    const uint64_t pattern = kLow * first;
    const uint64_t caseBit = letter ? kLow * 0x20 : 0;
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        uint64_t four;
        std::memcpy(&four, units + i, sizeof four);
        if (four & kNotAscii) return FoldCase(text).find(folded) != std::u16string::npos;
        const uint64_t x = (four | caseBit) ^ pattern;
        // Every lane that is zero is flagged (lanes above one may be flagged wrongly, never missed).
        for (uint64_t hit = (x - kLow) & ~x & kHigh; hit != 0; hit &= hit - 1)
            if (matchAt(i + static_cast<size_t>(std::countr_zero(hit) >> 4))) return true;
    }
    for (; i < size; ++i) {
        if (units[i] >= 0x80) return FoldCase(text).find(folded) != std::u16string::npos;
        if (AsciiLowerUnit(units[i]) == first && matchAt(i)) return true;
    }
    return false;
}

bool CUserMatcher::MatchesText(const CUser& user, std::u16string_view foldedName) const {
    return foldedName.find(m_folded) != std::u16string_view::npos ||
           ContainsFolded(user.Get(CUser::Description), m_folded) || ContainsFolded(user.Get(CUser::Email), m_folded) ||
           ContainsFolded(user.Get(CUser::GroupName), m_folded);
}

bool CUserMatcher::Matches(const CUser& user, std::u16string_view foldedName) const {
    if (m_group && FoldCase(user.Get(CUser::GroupName)) != *m_group) return false;
    if (!m_folded.empty() && !MatchesText(user, foldedName)) return false;
    return m_state == 0 || (StatesOf(user, m_now, m_expiringDays) & m_state) != 0;
}

bool CUserMatcher::Matches(const CUser& user) const {
    return Matches(user, FoldCase(user.Get(CUser::Name)));
}

std::vector<std::u16string> MatchingUsers(const CUserList& users, const CUserQuery& query) {
    std::vector<std::u16string> names;
    ForEachMatch(users, query, [&](std::u16string_view key, const CUser&) { names.emplace_back(key); });
    return names;
}

}  // namespace editusr
