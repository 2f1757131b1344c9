#pragma once
// The fields of users and groups as rtusers edits them: field options read into stored values, checked and
// applied to an editing form, by the kind each field has in its record's table.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"
#include "usersfile/RecordForm.h"

namespace editusr {

// One field given on the command line and its stored value. A mask given as access levels (--access)
// sets only the bits of the 16 levels; the bits no level stands for keep their stored values.
template <class Field>
struct FieldChange {
    Field first;
    std::u16string second;
    bool levelsOnly = false;
};
using UserChanges = std::vector<FieldChange<CUser::Field>>;
using GroupChanges = std::vector<FieldChange<CUserGroup::Field>>;

// The record's field, or the form's value, as the change sets it.
void ApplyChange(CUser& user, const FieldChange<CUser::Field>& change);
void ApplyChange(CUserGroup& group, const FieldChange<CUserGroup::Field>& change);
void ApplyChange(CRecordForm<CUser>& form, const FieldChange<CUser::Field>& change);
void ApplyChange(CRecordForm<CUserGroup>& form, const FieldChange<CUserGroup::Field>& change);

// The options --Field VALUE and --access LIST (name without "--", value) as stored values, in order.
// False with a message for a field the record has not or that is not set this way (names, passwords,
// TimePassword), or a value the field cannot hold.
bool ParseUserChanges(const std::vector<std::pair<std::string, std::string>>& options, UserChanges& changes,
                      std::string& error);
bool ParseGroupChanges(const std::vector<std::pair<std::string, std::string>>& options, GroupChanges& changes,
                       std::string& error);

// A field the command line sets: its option name without "--" and what its value is, for the help.
struct FieldOption {
    std::string name;
    const char* value;
};
// The fields of a user or a group that the options above take, in the record's order (--access not
// included).
std::vector<FieldOption> UserFieldOptions();
std::vector<FieldOption> GroupFieldOptions();

// Whether value is one the field may hold as a record of a source (import) gives it: the stored form
// the options above store (a level or a mask as its stored number, a flag as true or false, a number
// as a whole number), or empty where a file made elsewhere may leave the field out. Text fields,
// names, passwords and TimePassword take any value. False with the reason, as "takes ..., not 'value'"
// to follow the field's name.
bool CheckStoredValue(CUser::Field field, std::u16string_view value, std::string& why);
bool CheckStoredValue(CUserGroup::Field field, std::u16string_view value, std::string& why);

// The stored form of a level: a number (-1 is "4294967295"), a level choice's text ignoring case, or
// one of "administrator", "developer", "group". False when it is none of these.
bool ParseLevel(std::string_view text, std::u16string& stored);
// The stored form of an access mask: access levels 1-16 separated by commas, "none" or "all".
bool ParseAccessList(std::string_view text, std::u16string& stored);

// The texts of the level choices as rtusers shows them: the built-in ones.
std::u16string BuiltInText(int id);

}  // namespace editusr
