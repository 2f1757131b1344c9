#pragma once
// The whole-file rules a users file is checked against before it is saved: unique descriptions and
// minimum lengths of descriptions, names and passwords, as switched on by the command line.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/UserList.h"
#include "usersfile/DescriptionList.h"

namespace editusr {

struct CUserRules {
    bool m_checkDescriptions = false;  // -e
    int32_t m_minNameLength = 0;       // -u, also the minimum length of descriptions
    int32_t m_minPasswordLength = 0;   // -p

    bool Any() const { return m_checkDescriptions || m_minNameLength != 0 || m_minPasswordLength != 0; }
};

enum class UserRule { DuplicateDescription, DescriptionInProject, DescriptionLength, NameLength, PasswordLength };

struct CRuleViolation {
    UserRule m_rule;
    std::u16string m_userName;
    std::u16string m_groupName;
    int32_t m_minimum = 0;  // the minimum the message names: 1 where the setting is 0
};

// With description checks on: every user, in enumeration order, whose description equals exactly
// that of a user before it. Empty descriptions count too.
std::vector<CRuleViolation> FindDuplicateDescriptions(const CUserList& users, const CUserRules& rules);

// Every user, in enumeration order, whose description equals one of the project's descriptions
// ignoring case: once for each listed description it equals.
std::vector<CRuleViolation> FindProjectDescriptions(const CUserList& users, const CDescriptionList& descriptions);

// Every failing length rule of every user, in enumeration order; for one user in the order
// description, name, password.
std::vector<CRuleViolation> FindLengthViolations(const CUserList& users, const CUserRules& rules);

// The names of a collection (users or groups) that equal an earlier name ignoring case, each with the
// first name of its kind, in enumeration order. Group names of such a pair would have the group's
// users written twice, as members of both.
template <class Collection>
std::vector<std::pair<std::u16string, std::u16string>> FindNamesEqualIgnoringCase(const Collection& records) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    // Equal folded names sort next to each other.
    std::u16string firstFolded, first;
    bool any = false;
    records.ForEachFolded([&](std::u16string_view folded, std::u16string_view key, const auto&) {
        if (any && folded == firstFolded) {
            pairs.emplace_back(first, key);
            return;
        }
        any = true;
        firstFolded.assign(folded);
        first.assign(key);
    });
    return pairs;
}

// ----- The checks of a single field, made when the editor commits a field and when rtusers edits a record.

// The minimum a message names: 1 where the setting is 0.
int32_t NamedMinimum(int32_t minimum);
// A name is refused when it is empty, a user's name also when it is shorter than the -u minimum (group
// names have no minimum).
bool IsNameTooShort(std::u16string_view name, bool isUser, int32_t minNameLength);
// A password shorter than the -p minimum is refused; an empty password never is.
bool IsPasswordTooShort(std::u16string_view password, int32_t minPasswordLength);
// A user's description shorter than the -u minimum (with description checks on).
bool IsDescriptionTooShort(std::u16string_view description, int32_t minNameLength);
// Whether a user whose name differs from ownName ignoring case has this description, ignoring case.
bool IsDescriptionUsedByOther(const CUserList& users, std::u16string_view description, std::u16string_view ownName);

}  // namespace editusr
