#pragma once
// The rows of the item list: "+ " and the group name for each group, each followed by seven blanks and
// the name of every user whose group matches the group's name ignoring case. Users of no listed group
// get no row.

#include <QString>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"

namespace editusr {

inline constexpr char16_t kGroupRowPrefix[] = u"+ ";
inline constexpr char16_t kUserRowPrefix[] = u"       ";  // seven blanks

// Groups and users in their collections' enumeration order. The users are grouped once, by the folded
// group name, so the cost is linear in the number of records.
std::vector<QString> ItemListRows(const CUserGroupList& groups, const CUserList& users);

}  // namespace editusr
