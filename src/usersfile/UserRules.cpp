/*
 * Decides whether names, passwords and descriptions break the length and uniqueness rules, as
 * yes/no answers for one field and as lists of violations for a whole collection. ShorterThan
 * makes the length decision for both forms. The list functions walk the users with ForEach and
 * copy key and group into each violation, so a result does not depend on the records afterwards.
 * Nothing here changes a user or keeps state between calls.
 */
#include "usersfile/UserRules.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/Text.h"

namespace editusr {

namespace {

// Lengths are UTF-16 code units. A minimum of 0 switches the rule off, and the signed 64-bit
// comparison lets a negative one match no text; compared as unsigned, it would make every text too
// short.
bool ShorterThan(std::u16string_view text, int32_t minimum) {
    return minimum != 0 && static_cast<int64_t>(text.size()) < minimum;
}

}  // namespace

int32_t NamedMinimum(int32_t minimum) {
    return minimum == 0 ? 1 : minimum;
}

bool IsNameTooShort(std::u16string_view name, bool isUser, int32_t minNameLength) {
    return name.empty() || (isUser && ShorterThan(name, minNameLength));
}

bool IsPasswordTooShort(std::u16string_view password, int32_t minPasswordLength) {
    return !password.empty() && ShorterThan(password, minPasswordLength);
}

// With a minimum of 0 an empty description passes here, while FindLengthViolations reports it once
// description checks are on.
bool IsDescriptionTooShort(std::u16string_view description, int32_t minNameLength) {
    return ShorterThan(description, minNameLength);
}

bool IsDescriptionUsedByOther(const CUserList& users, std::u16string_view description, std::u16string_view ownName) {
    const std::u16string folded = FoldCase(description);
    const std::u16string foldedName = FoldCase(ownName);
    bool used = false;
    users.ForEach([&](std::u16string_view name, const CUser& user) {
        // Without this return, a later user that does not match would set the result back to
        // false.
        if (used) return;
        used = FoldCase(user.Get(CUser::Description)) == folded && FoldCase(name) != foldedName;
    });
    return used;
}

std::vector<CRuleViolation> FindDuplicateDescriptions(const CUserList& users, const CUserRules& rules) {
    std::vector<CRuleViolation> found;
    if (!rules.m_checkDescriptions) return found;
    std::unordered_set<std::u16string_view> seen;  // views of the stored records, unchanged meanwhile
    users.ForEach([&](std::u16string_view key, const CUser& user) {
        // The first holder of a description is not reported: three users with the same one give
        // two violations.
        if (!seen.insert(user.Get(CUser::Description)).second)
            found.push_back(
                {UserRule::DuplicateDescription, std::u16string(key), std::u16string(user.Get(CUser::GroupName)), 0});
    });
    return found;
}

std::vector<CRuleViolation> FindProjectDescriptions(const CUserList& users, const CDescriptionList& descriptions) {
    std::vector<CRuleViolation> found;
    if (descriptions.IsEmpty()) return found;
    users.ForEach([&](std::u16string_view key, const CUser& user) {
        const size_t listed = descriptions.CountNoCase(user.Get(CUser::Description));
        for (size_t i = 0; i < listed; ++i)
            found.push_back(
                {UserRule::DescriptionInProject, std::u16string(key), std::u16string(user.Get(CUser::GroupName)), 0});
    });
    return found;
}

std::vector<CRuleViolation> FindLengthViolations(const CUserList& users, const CUserRules& rules) {
    std::vector<CRuleViolation> found;
    // With every rule off even empty names go unreported; a password minimum alone is enough to
    // have them reported below.
    if (!rules.Any()) return found;
    users.ForEach([&](std::u16string_view key, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        const std::u16string_view description = user.Get(CUser::Description);
        const std::u16string_view name = user.Get(CUser::Name);
        const std::u16string_view password = user.Get(CUser::Password);
        // Empty fails even when the minimum is 0, and the violation then names 1; "ab" under a
        // minimum of 3 names 3.
        if (rules.m_checkDescriptions && (description.empty() || ShorterThan(description, rules.m_minNameLength)))
            found.push_back({UserRule::DescriptionLength, std::u16string(key), std::u16string(group),
                             NamedMinimum(rules.m_minNameLength)});
        if (name.empty() || ShorterThan(name, rules.m_minNameLength))
            found.push_back({UserRule::NameLength, std::u16string(key), std::u16string(group),
                             NamedMinimum(rules.m_minNameLength)});
        if (!password.empty() && ShorterThan(password, rules.m_minPasswordLength))
            found.push_back({UserRule::PasswordLength, std::u16string(key), std::u16string(group),
                             NamedMinimum(rules.m_minPasswordLength)});
    });
    return found;
}

}  // namespace editusr
