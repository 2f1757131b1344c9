#pragma once
// Groups and users as rtusers exports and imports them, in JSON or CSV.
//
// JSON: {"Groups": [{"Name": ..., every group field}], "Users": [{"Name": ..., "GroupName": ..., every
// user field}]}, every value a string. CSV: a header line naming the columns, "Kind" first, then the
// user's fields in their order and the three fields only a group has; one line per group (Kind
// "Group") and per user (Kind "User"); a cell of a field the record has not stays empty.
//
// A source may leave fields out (keys, columns): those keep their values on import. A CSV without the
// Kind column holds users only. A user's empty GroupName cell keeps the group it has.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"
#include "model/UserGroupList.h"
#include "model/UserList.h"

namespace editusr {

// A record of a source: the fields it gives, and where it stands ("line 4", "Users[2]") for messages.
template <class Record>
struct CSourceRecord {
    std::array<std::optional<std::u16string>, Record::FieldCount> fields;
    std::string where;
};

struct CSourceRecords {
    std::vector<CSourceRecord<CUserGroup>> groups;
    std::vector<CSourceRecord<CUser>> users;
};

// The users an export lists: those of each group (matched ignoring case) in the order of the groups,
// as the file has them. Users of no group are counted in leftOut.
std::vector<CUser> ExportedUsers(const CUserGroupList& groups, const CUserList& users, size_t& leftOut);

// Every group and the exported users; passwords and numeric passwords read *** unless showSecrets.
std::string ExportJson(const CUserGroupList& groups, const std::vector<CUser>& users, bool showSecrets);
std::string ExportCsv(const CUserGroupList& groups, const std::vector<CUser>& users, bool showSecrets);

// Reads a source in the form of an export; false with a message that says where the fault is.
bool ReadJsonSource(std::string_view text, CSourceRecords& records, std::string& error);
bool ReadCsvSource(std::string_view text, CSourceRecords& records, std::string& error);

// What a masked secret reads in an export.
inline constexpr std::u16string_view kMaskedSecret = u"***";

}  // namespace editusr
