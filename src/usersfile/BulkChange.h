#pragma once
// One change made to many users at once (unlock, lock, enable, disable, must change password, move to a
// group, delete, or any fields set alike): one step of the edit history, checked as a save is checked.
// Only the fields named change; every other field of each user stays exactly as stored.

#include <string>
#include <string_view>
#include <vector>

#include "model/User.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/UserRules.h"

namespace editusr {

enum class BulkAction { Unlock, Lock, Enable, Disable, MustChangePassword, MoveToGroup, Delete };

struct UserFieldValue {
    CUser::Field field;
    std::u16string value;
};
using UserFieldValues = std::vector<UserFieldValue>;

// The fields an action sets: Unlock and Lock CannotBeChanged "false" / "true", Enable and Disable
// AccDisabled "false" / "true", MustChangePassword MustChangePassword "true", MoveToGroup GroupName the
// group; none for Delete.
UserFieldValues FieldsOfAction(BulkAction action, std::u16string_view group = {});

enum class BulkRefusal {
    None,
    NameField,    // the fields set a user's Name: every user would take the one name (ChangeUsers)
    NoSuchGroup,  // GroupName names no group (the users would be left out of the next save)
    Rules,        // the result breaks save rules it did not break before: see violations
};

struct CBulkResult {
    BulkRefusal refusal = BulkRefusal::None;
    // The users changed (deleted), in the order named; users named twice, not stored, or already as the
    // change makes them are not among them. Empty when refused: nothing changed then.
    std::vector<std::u16string> changed;
    // With Rules: the violations of the save rules that the change adds (those the file had before are
    // left to the save).
    std::vector<CRuleViolation> violations;
    // With NoSuchGroup: the group named.
    std::u16string group;
};

// Sets the fields of each user stored under one of the names, as one step of the editor's history (when
// it has one). Refused, changing nothing, as BulkRefusal says. A GroupName must name a stored group
// exactly or, when only one matches, ignoring case (users join their group ignoring case).
CBulkResult ChangeUsers(CRecordEditor& editor, const std::vector<std::u16string>& names, const UserFieldValues& fields,
                        const CUserRules& rules);

// The users, each changed as it is to be stored under its Name, as one step of the editor's history: the
// general form of ChangeUsers, for changes that differ from user to user (rtusers' --access keeps each
// user's bits that no access level stands for). Users not stored, the later of one Name and users that
// come out as stored are passed over. Refused as ChangeUsers (a changed GroupName must match a stored
// group ignoring case).
CBulkResult StoreChangedUsers(CRecordEditor& editor, std::vector<CUser> users, const CUserRules& rules);

// The action on each user stored under one of the names: Delete deletes them (which no save rule
// refuses), the others set FieldsOfAction, as ChangeUsers.
CBulkResult ApplyBulkAction(CRecordEditor& editor, const std::vector<std::u16string>& names, BulkAction action,
                            const CUserRules& rules, std::u16string_view group = {});

// The violations of the rules every save checks (unique descriptions, lengths), in the order a save lists
// them.
std::vector<CRuleViolation> FindSaveViolations(const CUserList& users, const CUserRules& rules);

}  // namespace editusr
