#pragma once
// The rules of editing the records of a users file, in one place for the editor window and for rtusers:
// a user or group rebuilt from its field values replaces the stored record, the TimePassword rule, a
// group rename carried to its users, a group delete taking its users, the first free "Utente%.5d" or
// "Gruppo%.5d" name and the defaults of new records. Both front ends call it, so the same edits give
// the same file.
//
// Users are matched to groups ignoring case through an index of the users by folded group name, built
// once from the collection and kept up to date by the edits made here; a change made to the collection
// elsewhere (a load) is noticed by its version and the index is built again on next use.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/System.h"
#include "usersfile/EditHistory.h"

namespace editusr {

class CRecordEditor {
public:
    CRecordEditor(CUserList& users, CUserGroupList& groups) : m_users(users), m_groups(groups) {}

    // What a user commit changed: the key it replaced and the key it stored, with the user's group.
    struct UserCommit {
        std::u16string oldName;
        std::u16string newName;
        std::u16string group;
        bool existed = false;  // a user was stored under the old name
        // Another user stored under the new name before, now replaced, and its group.
        bool overwroteOther = false;
        std::u16string overwrittenGroup;
    };

    // Replaces the user stored under nameAtSelection by a user with the values' fields. The group and the
    // LogonScript, LogoffScript and SynopticStyleSuorce fields come from the user replaced (they have no
    // field in the editor). TimePassword keeps the values' one when the name is unchanged, the user
    // exists and the password equals passwordAtSelection; otherwise it becomes the time now.
    UserCommit CommitUser(std::u16string_view nameAtSelection, std::u16string_view passwordAtSelection,
                          const CUser& values, const LocalTime& now);

    // Replaces the group stored under nameAtSelection by a group with the values' fields; the script
    // fields come from the group replaced. A new name, other than the old one ignoring case, is carried to
    // every user whose group equals the old name ignoring case (only those naming it exactly when another
    // group has the old name in another letter case). Returns the names of those users.
    std::vector<std::u16string> CommitGroup(std::u16string_view nameAtSelection, const CUserGroup& values);

    // The first of "Utente00001" ... "Utente99998" (or "Gruppo...") that no user (group) carries ignoring
    // case; none when every one is taken.
    std::optional<std::u16string> FreeUserName() const;
    std::optional<std::u16string> FreeGroupName() const;

    // New records with their defaults, stored; none when no free name is left (nothing changes then).
    std::optional<CUser> AddNewUser(std::u16string_view group, const LocalTime& now);
    std::optional<CUserGroup> AddNewGroup();

    // Stores the user under its Name in place of any user stored there, in the group the record names
    // (so it may move a user to another group, which the editor window never does).
    void StoreUser(CUser user);

    // Stores each user under its Name in place of any user stored there, as StoreUser does, all in one step
    // of the history (one undo puts every one back). Of users with one Name the first is stored.
    void StoreUsers(std::vector<CUser> users);

    // Deletes the user stored under exactly this name; false when there is none.
    bool DeleteUser(std::u16string_view name);
    // Deletes the users stored under exactly these names, in one step of the history; names not stored are
    // passed over. Returns the names of the users deleted.
    std::vector<std::u16string> DeleteUsers(const std::vector<std::u16string>& names);
    // Deletes the group stored under exactly this name and every user whose group equals the name
    // ignoring case (also when no such group is stored), unless another group has the name in another
    // letter case: its members stay. Returns the names of the users deleted.
    std::vector<std::u16string> DeleteGroup(std::u16string_view name);

    // Whether a user (group) other than the one stored under exactly own carries the name ignoring case: users
    // join their group by its name in any letter case, so two such names would make the records one.
    bool IsUserNameTaken(std::u16string_view name, std::u16string_view own) const;
    bool IsGroupNameTaken(std::u16string_view name, std::u16string_view own) const;

    // Whether a group other than the one stored under exactly this name equals it ignoring case.
    static bool HasCaseTwin(const CUserGroupList& groups, std::u16string_view name);

    // The names of the users whose group equals this name ignoring case, in no particular order.
    std::vector<std::u16string> UsersOfGroup(std::u16string_view group) const;

    const CUserList& Users() const { return m_users; }
    const CUserGroupList& Groups() const { return m_groups; }

    // Each edit made from now on is recorded as one step of the history; none: edits are not recorded.
    void SetHistory(CEditHistory* history) { m_history = history; }
    // Undoes (redoes) the last step of the history: the records it touched are stored as they were before
    // (after) it. Returns the step, for the caller to follow the records it names; null when there is none.
    const EditStep* Undo();
    const EditStep* Redo();

    // The defaults of a new user and a new group.
    static CUser NewUserRecord(std::u16string_view name, std::u16string_view group, const LocalTime& now);
    static CUserGroup NewGroupRecord(std::u16string_view name);

    // "2026-12-16T09:05:03Z", each part zero-padded: the stamp of a changed password.
    static std::u16string PasswordTimeStamp(const LocalTime& time);
    // "2026-12-16T9:5:3Z", without padding: the stamp of a new user.
    static std::u16string NewUserTimeStamp(const LocalTime& time);

private:
    using NameList = std::vector<std::u16string>;
    class CStepRecorder;

    // Stores each record the step touched as it was before the step (undo) or after it.
    void Restore(const EditStep& step, bool before);

    // The index of users by folded group name, built again when the collection changed elsewhere.
    std::unordered_map<std::u16string, NameList>& Members() const;
    // Edits of the index; an operation calls Members() before it changes the collection.
    void AddMember(std::u16string_view group, std::u16string_view user);
    void RemoveMember(std::u16string_view group, std::u16string_view user);
    // Users to take out of the index, by folded group name: one pass over each group's list.
    using MemberRemovals = std::unordered_map<std::u16string, std::unordered_set<std::u16string>>;
    void RemoveMembers(const MemberRemovals& removals);
    // After an edit made here: the index matches the collection again.
    void IndexInStep() { m_indexVersion = m_users.Version(); }

    CUserList& m_users;
    CUserGroupList& m_groups;
    mutable std::unordered_map<std::u16string, NameList> m_members;
    mutable std::optional<uint64_t> m_indexVersion;
    CEditHistory* m_history = nullptr;
};

}  // namespace editusr
