#pragma once
// Which users a search shows: a text found in the name, description, e-mail or group ignoring case
// (full Unicode case folding, as names are compared), a state, and for rtusers a group. The editor
// window runs it over the whole list on each keystroke; rtusers' list, check and bulk set run it too.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/UserList.h"
#include "platform/System.h"
#include "usersfile/UserStatus.h"

namespace editusr {

// The choices of the status filter.
enum class StatusFilter { All, Locked, Disabled, Expired, Expiring, MustChange, Unknown };

// The state a filter asks for; 0 for All.
UserStates StatesOfFilter(StatusFilter filter);

struct CUserQuery {
    std::u16string text;                      // empty: any user
    StatusFilter status = StatusFilter::All;  //
    int expiringDays = kDefaultExpiringDays;  // for Expiring
    LocalTime now;                            // for Expired, Expiring and Unknown
    std::optional<std::u16string> group;      // only users of this group, ignoring case
};

// What a matcher reads of a user, made once (CUserMatcher::DigestOf): for a list that searches the same
// users on every keystroke without reading or folding their records again.
struct CUserDigest {
    // The folded name, description, e-mail and group, each followed by kDigestSeparator.
    std::u16string text;
    UserStateFacts facts;
    bool operator==(const CUserDigest&) const = default;
};
inline constexpr char16_t kDigestSeparator = u'\0';

class CUserMatcher {
public:
    explicit CUserMatcher(const CUserQuery& query);

    // Whether the user matches the query.
    bool Matches(const CUser& user) const;
    // The same, with the user's name already folded (the collection keeps it: CUserList::ForEachFolded).
    bool Matches(const CUser& user, std::u16string_view foldedName) const;

    // The same for a user's digest: the same answer as Matches(user) for the user it was made of.
    bool Matches(const CUserDigest& digest) const { return Matches(digest.text, digest.facts); }
    bool Matches(std::u16string_view digestText, const UserStateFacts& facts) const;

    // The digest of a user, with its name already folded; AppendDigestText appends its text to out.
    static CUserDigest DigestOf(const CUser& user, std::u16string_view foldedName);
    static void AppendDigestText(std::u16string& out, const CUser& user, std::u16string_view foldedName);

    // Whether the text holds the folded text ignoring case, folding only text that is not ASCII.
    static bool ContainsFolded(std::u16string_view text, std::u16string_view folded);
    // Whether the text holds the other exactly (code unit for code unit).
    static bool ContainsUnits(std::u16string_view text, std::u16string_view units);

    // Whether every user this matcher matches is matched by the other one too, as far as the queries tell
    // (the other's text lies within this one's, the same states at the same time, the same group): then
    // a list filtered by the other one can be narrowed to this one's users without looking at any other.
    // A state that depends on the time never narrows: time has passed since.
    bool Narrows(const CUserMatcher& other) const;

private:
    bool MatchesText(const CUser& user, std::u16string_view foldedName) const;

    std::u16string m_folded;  // the search text, folded
    UserStates m_state = 0;
    int m_expiringDays = kDefaultExpiringDays;
    LocalTime m_now;
    int64_t m_present = 0;                  // SecondsOf(m_now)
    std::optional<std::u16string> m_group;  // folded
    bool m_foldedHasSeparator = false;      // the search text holds kDigestSeparator
};

// Calls visit(key, user) for every user the query matches, in enumeration order, under the collection's
// lock (visit must not call into the collection).
template <class Visitor>
void ForEachMatch(const CUserList& users, const CUserQuery& query, Visitor&& visit) {
    const CUserMatcher matcher(query);
    users.ForEachFolded([&](std::u16string_view folded, std::u16string_view key, const CUser& user) {
        if (matcher.Matches(user, folded)) visit(key, user);
    });
}

// The names of the users the query matches, in enumeration order.
std::vector<std::u16string> MatchingUsers(const CUserList& users, const CUserQuery& query);

}  // namespace editusr
