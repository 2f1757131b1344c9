#pragma once
// The runtime users file: reading and writing users and groups against a typed archive.
//
// <UserAndGroupSettings><UserGroupsList>
//   <UserGroup><Name ...11 group attributes>group</Name><UsersList>
//     <User><Name ...29 user attributes>user</Name></User> ...
//   </UsersList></UserGroup> ...
// </UserGroupsList></UserAndGroupSettings>

#include <functional>
#include <vector>

#include "model/User.h"
#include "model/UserGroup.h"
#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "xml/XmlArchive.h"

namespace editusr {

// Load mode, the archive standing inside a UserGroup (User): reads the next Name element into the
// record and returns true; false and the record unchanged when there is none. Store mode: writes
// the record's Name element with its attributes after the current element.
bool Serialize(CUserGroup& group, CXmlArchive& archive);
bool Serialize(CUser& user, CXmlArchive& archive);

// Fills the collection from the users document, from the top; the first occurrence of a name wins and
// records without a name are skipped. False when the document has no UserAndGroupSettings.
bool Read(CUserGroupList& groups, CXmlArchive& archive);
bool Read(CUserList& users, CXmlArchive& archive);

// Opens a users document with open(), a call that parses it into the load-mode archive, and reads its
// groups and users as Read does. The users are read on another thread while the parse runs, and on
// both once it is over (this one reads the groups first); when the parse did not show the groups as
// Read finds them, they are read by Read after it.
struct UsersOpened {
    bool opened = false;     // what open() returned; nothing is read when false
    bool read = false;       // what Read of the users and of the groups returned
    bool readAlong = false;  // the users were read along the parse
};
UsersOpened OpenReadingUsers(CXmlArchive& archive, const std::function<bool()>& open, CUserList& users,
                             CUserGroupList& groups);

// A user of the document that a save would not write back, and why.
enum class UnsavedReason { NoGroup, RepeatedName, EmptyName };
struct CUnsavedUser {
    CUser user;  // as read, with the group it stands in
    UnsavedReason reason;
};
// The users of the document that the readers drop or the writer leaves out, in document order: a
// name met before (the later occurrences), an empty or missing name, and a group that matches none of
// groups ignoring case (users of a nameless first group among them).
std::vector<CUnsavedUser> FindUnsavedUsers(CXmlArchive& archive, const CUserGroupList& groups);

// Writes the whole document into a store-mode archive: the groups in collection order, each with the
// users whose group matches its name ignoring case. Users of no group are not written.
bool WriteUsersDocument(CXmlArchive& archive, const CUserGroupList& groups, const CUserList& users);

}  // namespace editusr
