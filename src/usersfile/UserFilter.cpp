#include "usersfile/UserFilter.h"

#include <algorithm>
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
      m_now(query.now),
      m_present(SecondsOf(query.now)) {
    if (query.group) m_group = FoldCase(*query.group);
    m_foldedHasSeparator = m_folded.find(kDigestSeparator) != std::u16string::npos;
}

bool CUserMatcher::ContainsUnits(std::u16string_view text, std::u16string_view units) {
    const size_t n = units.size();
    if (n == 0) return true;
    const size_t size = text.size();
    if (n > size) return false;
    const char16_t* data = text.data();
    const char16_t first = units[0];
    const size_t last = size - n;  // the last place a match can start
    const char16_t* wanted = units.data();
    auto matchAt = [&](size_t i) {
        // A lane may be flagged wrongly (the one above a lane that holds the first unit): compared whole.
        if (i > last) return false;
        size_t k = 0;
        while (k < n && data[i + k] == wanted[k]) ++k;
        return k == n;
    };
    // Four units a step, the lanes equal to the first unit flagged (as in ContainsFolded, without the case).
    constexpr uint64_t kLow = 0x0001000100010001u;
    constexpr uint64_t kHigh = 0x8000800080008000u;
    const uint64_t pattern = kLow * first;
    size_t i = 0;
    for (; i + 4 <= last + 1 && i + 4 <= size; i += 4) {
        uint64_t four;
        std::memcpy(&four, data + i, sizeof four);
        const uint64_t x = four ^ pattern;
        for (uint64_t hit = (x - kLow) & ~x & kHigh; hit != 0; hit &= hit - 1)
            if (matchAt(i + static_cast<size_t>(std::countr_zero(hit) >> 4))) return true;
    }
    for (; i <= last; ++i)
        if (data[i] == first && matchAt(i)) return true;
    return false;
}

void CUserMatcher::AppendDigestText(std::u16string& out, const CUser& user, std::u16string_view foldedName) {
    out += foldedName;
    out += kDigestSeparator;
    for (CUser::Field field : {CUser::Description, CUser::Email, CUser::GroupName}) {
        const std::u16string_view text = user.Get(field);
        if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
            // ASCII folds to its lower case: folded where it lands, nothing made.
            const size_t at = out.size();
            out += text;
            for (size_t i = at; i < out.size(); ++i) out[i] = AsciiLowerUnit(out[i]);
        } else {
            out += FoldCase(text);
        }
        out += kDigestSeparator;
    }
}

CUserDigest CUserMatcher::DigestOf(const CUser& user, std::u16string_view foldedName) {
    CUserDigest digest;
    AppendDigestText(digest.text, user, foldedName);
    digest.facts = StateFactsOf(user);
    return digest;
}

bool CUserMatcher::Matches(std::u16string_view digestText, const UserStateFacts& facts) const {
    if (m_group) {
        // The group is the last field.
        const std::u16string_view fields = digestText.substr(0, digestText.size() - 1);
        if (fields.substr(fields.rfind(kDigestSeparator) + 1) != *m_group) return false;
    }
    if (!m_folded.empty()) {
        // A match cannot run over a separator unless the search text holds one: then field by field.
        if (!m_foldedHasSeparator) {
            if (!ContainsUnits(digestText, m_folded)) return false;
        } else {
            bool found = false;
            for (size_t at = 0; at < digestText.size() && !found;) {
                const size_t end = digestText.find(kDigestSeparator, at);
                found = digestText.substr(at, end - at).find(m_folded) != std::u16string_view::npos;
                at = end + 1;
            }
            if (!found) return false;
        }
    }
    return m_state == 0 || (StatesAt(facts, m_present, m_expiringDays) & m_state) != 0;
}

bool CUserMatcher::Narrows(const CUserMatcher& other) const {
    if (m_state != other.m_state || m_group != other.m_group) return false;
    if ((m_state & ~kTimelessStates) != 0) return false;
    return m_folded.find(other.m_folded) != std::u16string::npos;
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
        // From the first unit: a lane may be flagged wrongly (see below).
        size_t k = 0;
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
