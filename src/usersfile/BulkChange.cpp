/*
 * Changes many users in one step, or none of them. ApplyBulkAction turns an action into field
 * values for ChangeUsers, while StoreChangedUsers takes users already edited one by one. Both work
 * on copies of the stored records, drop those that would not differ, and hand the rest to Commit.
 * Commit compares the save rules' findings before and after the change and stores the users only
 * when nothing new is broken. Deleting skips this path and goes straight to the editor.
 */
#include "usersfile/BulkChange.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

namespace editusr {

namespace {

// Reduces violations to rule and user name, the pair by which Commit tells old from new. A user
// who broke a rule before and still breaks it, even with another value, therefore does not block
// the change.
std::set<std::pair<UserRule, std::u16string>> Keys(const std::vector<CRuleViolation>& violations) {
    std::set<std::pair<UserRule, std::u16string>> keys;
    for (const CRuleViolation& violation : violations) keys.emplace(violation.m_rule, violation.m_userName);
    return keys;
}

}  // namespace

UserFieldValues FieldsOfAction(BulkAction action, std::u16string_view group) {
    switch (action) {
        case BulkAction::Unlock:
            return {{CUser::CannotBeChanged, u"false"}};
        case BulkAction::Lock:
            return {{CUser::CannotBeChanged, u"true"}};
        case BulkAction::Enable:
            return {{CUser::AccDisabled, u"false"}};
        case BulkAction::Disable:
            return {{CUser::AccDisabled, u"true"}};
        case BulkAction::MustChangePassword:
            return {{CUser::MustChangePassword, u"true"}};
        case BulkAction::MoveToGroup:
            return {{CUser::GroupName, std::u16string(group)}};
        case BulkAction::Delete:
            return {};
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new action is not handled.
    return {};
}

// Commit uses this for both sides of its comparison, so a rule added here also takes part in
// refusing bulk changes. RulesRead must then name the fields it reads, or changes to them go
// unchecked.
std::vector<CRuleViolation> FindSaveViolations(const CUserList& users, const CUserRules& rules) {
    std::vector<CRuleViolation> violations = FindDuplicateDescriptions(users, rules);
    std::vector<CRuleViolation> lengths = FindLengthViolations(users, rules);
    violations.insert(violations.end(), std::make_move_iterator(lengths.begin()),
                      std::make_move_iterator(lengths.end()));
    return violations;
}

namespace {

// Stores the changed users as one step unless they break save rules they did not break before (looked for
// only when a field the rules read changed).
CBulkResult Commit(CRecordEditor& editor, std::vector<CUser> changed, bool rulesTouched, const CUserRules& rules) {
    CBulkResult result;
    if (rulesTouched) {
        // The result is tried on a copy, which shares the records with the collection until they change.
        const CUserList& stored = editor.Users();
        CUserList trial;
        stored.CopyTo(trial);
        for (const CUser& user : changed) trial.SetUser(user);
        const auto before = Keys(FindSaveViolations(stored, rules));
        for (CRuleViolation& violation : FindSaveViolations(trial, rules))
            if (before.count({violation.m_rule, violation.m_userName}) == 0)
                result.violations.push_back(std::move(violation));
        if (!result.violations.empty()) {
            result.refusal = BulkRefusal::Rules;
            return result;
        }
    }
    // The names are taken first, since the next statement moves the users away.
    for (const CUser& user : changed) result.changed.emplace_back(user.Get(CUser::Name));
    editor.StoreUsers(std::move(changed));
    return result;
}

// The save rules read the name, the description and the password only.
bool RulesRead(CUser::Field field) {
    return field == CUser::Name || field == CUser::Description || field == CUser::Password;
}

// Whether the group is stored, ignoring case.
bool GroupStored(const CRecordEditor& editor, std::u16string_view group) {
    // Several groups that differ only in case are enough here, unlike in ChangeUsers, which needs
    // one spelling to store.
    return editor.Groups().Exists(group) || !editor.Groups().KeysIgnoringCase(group).empty();
}

}  // namespace

// Checks and settles all the field values before looking at a user, so a refusal here comes before
// any record is copied. The values are a copy because a group's name may be replaced by its stored
// spelling.
CBulkResult ChangeUsers(CRecordEditor& editor, const std::vector<std::u16string>& names, const UserFieldValues& fields,
                        const CUserRules& rules) {
    CBulkResult result;
    UserFieldValues values = fields;
    bool rulesTouched = false;
    for (UserFieldValue& value : values) {
        if (value.field == CUser::Name) {
            result.refusal = BulkRefusal::NameField;
            return result;
        }
        rulesTouched = rulesTouched || RulesRead(value.field);
        // An exact match wins even when other groups differ from it only in case.
        if (value.field != CUser::GroupName || editor.Groups().Exists(value.value)) continue;
        // The group's own name: the one group that matches ignoring case.
        const std::vector<std::u16string> matches = editor.Groups().KeysIgnoringCase(value.value);
        // None or several. With only "Staff" stored, "staff" becomes "Staff"; with "Staff" and
        // "STAFF" stored, "staff" is refused as ambiguous.
        if (matches.size() != 1) {
            result.refusal = BulkRefusal::NoSuchGroup;
            result.group = value.value;
            return result;
        }
        value.value = matches.front();
    }
    const CUserList& users = editor.Users();
    std::vector<CUser> changed;
    // Views are enough, as names stays unchanged throughout the loop.
    std::unordered_set<std::u16string_view> seen;
    for (const std::u16string& name : names) {
        if (!seen.insert(name).second) continue;
        // Lookup gives a copy to edit; the collection itself stays as it is until Commit stores
        // the result.
        std::optional<CUser> user = users.Lookup(name);
        if (!user) continue;
        bool differs = false;
        for (const UserFieldValue& value : values) {
            if (user->Get(value.field) == value.value) continue;
            user->Set(value.field, value.value);
            differs = true;
        }
        if (differs) changed.push_back(std::move(*user));
    }
    return Commit(editor, std::move(changed), rulesTouched, rules);
}

// Returning from inside the loop leaves everything unchanged, since nothing is stored before
// Commit.
CBulkResult StoreChangedUsers(CRecordEditor& editor, std::vector<CUser> users, const CUserRules& rules) {
    const CUserList& stored = editor.Users();
    std::vector<CUser> changed;
    // Holds strings of its own, unlike in ChangeUsers: the users are moved from below, and views
    // into them would not last.
    std::unordered_set<std::u16string> seen;
    bool rulesTouched = false;
    for (CUser& user : users) {
        const std::u16string name(user.Get(CUser::Name));
        // The first user of a name counts even if it turns out equal to the stored one; a later,
        // differing one is still passed over.
        if (!seen.insert(name).second) continue;
        const std::optional<CUser> before = stored.Lookup(name);
        if (!before || user == *before) continue;
        const std::u16string_view group = user.Get(CUser::GroupName);
        // Only a changed group is checked, so a user whose stored group no longer exists can still
        // have other fields changed.
        if (group != before->Get(CUser::GroupName) && !GroupStored(editor, group)) {
            CBulkResult result;
            result.refusal = BulkRefusal::NoSuchGroup;
            result.group = group;
            return result;
        }
        // Compares real differences, so the rules are not run when, say, only group names changed.
        for (const auto& info : CUser::Fields())
            rulesTouched = rulesTouched || (RulesRead(info.field) && user.Get(info.field) != before->Get(info.field));
        changed.push_back(std::move(user));
    }
    return Commit(editor, std::move(changed), rulesTouched, rules);
}

CBulkResult ApplyBulkAction(CRecordEditor& editor, const std::vector<std::u16string>& names, BulkAction action,
                            const CUserRules& rules, std::u16string_view group) {
    // Delete must not reach ChangeUsers: its field list is empty, so no user would differ and
    // nothing would happen.
    if (action != BulkAction::Delete) return ChangeUsers(editor, names, FieldsOfAction(action, group), rules);
    CBulkResult result;
    result.changed = editor.DeleteUsers(names);
    return result;
}

}  // namespace editusr
