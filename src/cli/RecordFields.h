#pragma once
// The fields of users and groups as rtusers edits them: field options read into stored values, and the
// values the editor window holds for a record it shows or creates, so that an edit made here rebuilds a
// record exactly as the window's commit does.

#include <string>
#include <utility>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"

namespace editusr {

using UserChanges = std::vector<std::pair<CUser::Field, std::u16string>>;
using GroupChanges = std::vector<std::pair<CUserGroup::Field, std::u16string>>;

// The options --Field VALUE and --access LIST (name without "--", value) as stored values, in order.
// False with a message for a field the record has not or that is not set this way (names, passwords,
// TimePassword), or a value the field cannot hold.
bool ParseUserChanges(const std::vector<std::pair<std::string, std::string>>& options, UserChanges& changes,
                      std::string& error);
bool ParseGroupChanges(const std::vector<std::pair<std::string, std::string>>& options, GroupChanges& changes,
                       std::string& error);

// The stored form of a level: a number (-1 is "4294967295"), a level choice's text ignoring case, or
// one of "administrator", "developer", "group". False when it is none of these.
bool ParseLevel(std::string_view text, std::u16string& stored);
// The stored form of an access mask: access levels 1-16 separated by commas, "none" or "all".
bool ParseAccessList(std::string_view text, std::u16string& stored);

// The values the window holds for a shown record: what its commit rebuilds from them. The level goes
// through its shown text, the mask through the 16 boxes, a flag through its check box.
CUser ShownValues(const CUser& user);
CUserGroup ShownValues(const CUserGroup& group);
// The values the window holds for a new user or group, before anything is typed.
CUser NewUserValues();
CUserGroup NewGroupValues();

// Fields the window has no control for: its commit carries them over from the record replaced.
bool IsCarriedField(CUser::Field field);
bool IsCarriedField(CUserGroup::Field field);

}  // namespace editusr
