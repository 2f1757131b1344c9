/*
 * Carries out edits on the user and group collections while keeping an index of user names by
 * folded group name and recording undo steps. An edit that touches users first calls Members(), so
 * the index matches the collection, then changes both and ends with IndexInStep(), which marks the
 * index as current. In most edits a local CStepRecorder is told of a key before its record
 * changes, and its destructor reads the result and hands the step to the history. Undo and Redo
 * put such steps back through Restore.
 */
#include "usersfile/RecordEditor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <unordered_set>

#include "platform/Text.h"

namespace editusr {

namespace {

// The last number tried, inclusive; it still fits the five digits of the names.
constexpr int kLastFreeNumber = 99998;

// The format must take six integers in the order year, month, day, hour, minute, second. Text
// beyond 79 characters would be cut off.
std::u16string FormatTime(const char* format, const LocalTime& t) {
    char text[80];
    std::snprintf(text, sizeof text, format, t.year, t.month, t.day, t.hour, t.minute, t.second);
    return ToU16(text);
}

// "Utente" or "Gruppo" followed by n in five digits, zero-padded.
std::u16string NumberedName(std::u16string_view stem, int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.5d", n);
    return std::u16string(stem) + ToU16(digits);
}

template <class Collection>
std::optional<std::u16string> FirstFreeName(const Collection& records, std::u16string_view stem) {
    // Counting starts at 1 each time, so gaps are filled: with Utente00001 and Utente00003 stored,
    // the result is Utente00002. A stored "utente00002" would block that name too, and the search
    // would go on to 00004.
    for (int n = 1; n <= kLastFreeNumber; ++n) {
        std::u16string name = NumberedName(stem, n);
        if (!records.ExistsIgnoringCase(name)) return name;
    }
    return std::nullopt;
}

// A record with the new-record value of every field, and the name.
template <class Record>
Record NewRecord(std::u16string_view name) {
    std::array<std::u16string_view, Record::FieldCount> values;
    for (const auto& info : Record::Fields()) values[info.field] = info.newValue;
    // Set after the loop, which would otherwise put the new-record value of the name over it. The
    // array holds views only, so the caller's name must live until Assign has run.
    values[Record::Name] = name;
    Record record;
    record.Assign(values);
    return record;
}

// Puts back the fields the editor window has no control for, as the record replaced holds them.
template <class Record>
void CarryOver(Record& record, const Record& replaced) {
    for (const auto& info : Record::Fields())
        if (info.kind == FieldKind::Carried) record.Set(info.field, replaced.Get(info.field));
}

}  // namespace

// The Z is plain text of the format: the time is written as given, with no conversion here.
std::u16string CRecordEditor::PasswordTimeStamp(const LocalTime& time) {
    return FormatTime("%04d-%02d-%02dT%02d:%02d:%02dZ", time);
}

std::u16string CRecordEditor::NewUserTimeStamp(const LocalTime& time) {
    return FormatTime("%d-%d-%dT%d:%d:%dZ", time);
}

// ----- The edit history.

// Collects the records one edit touches: each key's record before it changes, and after the edit. Each key
// is given once. Without a history it records nothing.
class CRecordEditor::CStepRecorder {
public:
    explicit CStepRecorder(CRecordEditor& editor) : m_editor(editor) {}
    // A copy would add the same step to the history a second time when destroyed.
    CStepRecorder(const CStepRecorder&) = delete;
    CStepRecorder& operator=(const CStepRecorder&) = delete;
    // The step goes into the history when the edit is over; the records that came out as they were are left
    // out. An edit ended by an exception records nothing.
    ~CStepRecorder() {
        // The count is compared with the one at construction, not with zero, so an edit run while
        // another exception is being handled by a destructor is still recorded. If the edit itself
        // throws, the count goes from 0 to 1 and the step is dropped.
        if (m_editor.m_history == nullptr || std::uncaught_exceptions() > m_exceptions) return;
        // The state after the edit is read only here, once all changes are made. A key stored
        // neither before nor after has two empty sides, which are equal, so it drops out as well.
        std::erase_if(m_step.users, [&](auto& change) {
            change.after = m_editor.m_users.Lookup(change.key);
            return change.before == change.after;
        });
        std::erase_if(m_step.groups, [&](auto& change) {
            // Without a stored group the after side stays empty, which Restore takes as an order
            // to delete the key.
            if (m_editor.m_groups.Exists(change.key)) change.after = m_editor.m_groups.GetGroup(change.key);
            return change.before == change.after;
        });
        if (!m_step.Empty()) m_editor.m_history->Add(std::move(m_step));
    }

    // Call before the record stored under the key changes.
    void User(std::u16string_view key) {
        if (m_editor.m_history == nullptr) return;
        auto& change = m_step.users.emplace_back();
        change.key = key;
        // An empty before side means the key had no record, so undoing the step deletes it.
        if (m_editor.m_users.Exists(key)) change.before = m_editor.m_users.GetUser(key);
    }
    void Group(std::u16string_view key) {
        if (m_editor.m_history == nullptr) return;
        auto& change = m_step.groups.emplace_back();
        change.key = key;
        if (m_editor.m_groups.Exists(key)) change.before = m_editor.m_groups.GetGroup(key);
    }

private:
    CRecordEditor& m_editor;
    EditStep m_step;
    const int m_exceptions = std::uncaught_exceptions();
};

// The step is applied straight to the collections by Restore, without a CStepRecorder, so undoing
// is not itself recorded as a new edit.
const EditStep* CRecordEditor::Undo() {
    const EditStep* step = m_history != nullptr ? m_history->TakeUndo() : nullptr;
    if (step != nullptr) Restore(*step, /*before=*/true);
    return step;
}

const EditStep* CRecordEditor::Redo() {
    const EditStep* step = m_history != nullptr ? m_history->TakeRedo() : nullptr;
    if (step != nullptr) Restore(*step, /*before=*/false);
    return step;
}

void CRecordEditor::Restore(const EditStep& step, bool before) {
    // The index must be current before the loop below edits it, because IndexInStep() at the end
    // declares it valid for the whole collection.
    Members();
    for (const auto& change : step.groups) {
        const std::optional<CUserGroup>& group = before ? change.before : change.after;
        if (group)
            m_groups.SetGroup(*group);
        else
            m_groups.DeleteKey(change.key);
    }
    for (const auto& change : step.users) {
        // The user leaves the list of the group it is in now, which is read before the record is
        // replaced. Undoing a move from A to B takes the name out of B's list here and adds it to
        // A's below.
        if (m_users.Exists(change.key)) RemoveMember(m_users.GetUser(change.key).Get(CUser::GroupName), change.key);
        const std::optional<CUser>& user = before ? change.before : change.after;
        if (user) {
            AddMember(user->Get(CUser::GroupName), change.key);
            m_users.SetUser(*user);
        } else {
            m_users.DeleteKey(change.key);
        }
    }
    IndexInStep();
}

// ----- Users by group.

std::unordered_map<std::u16string, CRecordEditor::NameList>& CRecordEditor::Members() const {
    // The optional version is empty at first, so the first call builds the index whatever the
    // collection's version is.
    const uint64_t version = m_users.Version();
    if (m_indexVersion == version) return m_members;
    m_members.clear();
    // Users of one group mostly share the same group text: each distinct text is folded once.
    std::unordered_map<std::u16string_view, NameList*> listOfText;
    m_users.ForEach([&](std::u16string_view name, const CUser& user) {
        const std::u16string_view group = user.Get(CUser::GroupName);
        auto known = listOfText.find(group);
        // The pointer to the list stays valid while m_members grows, since an unordered_map does
        // not move its elements on a rehash. The keys are views into the user records, so the map
        // serves only during this scan.
        if (known == listOfText.end()) known = listOfText.emplace(group, &m_members[FoldCase(group)]).first;
        known->second->emplace_back(name);
    });
    m_indexVersion = version;
    return m_members;
}

void CRecordEditor::AddMember(std::u16string_view group, std::u16string_view user) {
    // Nothing checks for a name already listed: callers take the old entry out first, or the user
    // would appear twice in its group.
    m_members[FoldCase(group)].emplace_back(user);
}

void CRecordEditor::RemoveMember(std::u16string_view group, std::u16string_view user) {
    auto list = m_members.find(FoldCase(group));
    if (list == m_members.end()) return;
    // The user name is compared exactly, while the group is found by its folded name. A missing
    // group or name is passed over.
    auto found = std::find(list->second.begin(), list->second.end(), user);
    if (found != list->second.end()) list->second.erase(found);
    if (list->second.empty()) m_members.erase(list);
}

void CRecordEditor::RemoveMembers(const MemberRemovals& removals) {
    for (const auto& [folded, names] : removals) {
        auto list = m_members.find(folded);
        if (list == m_members.end()) continue;
        // Each list is walked once with a set lookup per name, so removing many users of one group
        // does not search the list anew for each of them.
        std::erase_if(list->second, [&](const std::u16string& name) { return names.count(name) != 0; });
        if (list->second.empty()) m_members.erase(list);
    }
}

std::vector<std::u16string> CRecordEditor::UsersOfGroup(std::u16string_view group) const {
    const auto& members = Members();
    auto list = members.find(FoldCase(group));
    // The caller gets a copy, which stays valid when later edits change the index.
    return list != members.end() ? list->second : NameList();
}

// Whether a record of the collection other than the one stored under exactly own carries the name ignoring case.
template <class Collection>
bool IsNameTaken(const Collection& records, std::u16string_view name, std::u16string_view own) {
    // Own is compared exactly: with only "Anna" stored and own "Anna", the name "anna" is free,
    // but a second record "ANNA" makes it taken.
    for (const std::u16string& key : records.KeysIgnoringCase(name))
        if (key != own) return true;
    return false;
}

bool CRecordEditor::IsUserNameTaken(std::u16string_view name, std::u16string_view own) const {
    return IsNameTaken(m_users, name, own);
}

bool CRecordEditor::IsGroupNameTaken(std::u16string_view name, std::u16string_view own) const {
    return IsNameTaken(m_groups, name, own);
}

// Whether another group than the one stored under exactly this name equals it ignoring case.
bool CRecordEditor::HasCaseTwin(const CUserGroupList& groups, std::u16string_view name) {
    // The name is passed as its own key too, so the group itself does not count: "Staff" has a
    // twin only if, say, "STAFF" is also stored.
    return IsNameTaken(groups, name, name);
}

// ----- Commits.

CRecordEditor::UserCommit CRecordEditor::CommitUser(std::u16string_view nameAtSelection,
                                                    std::u16string_view passwordAtSelection, const CUser& values,
                                                    const LocalTime& now) {
    Members();  // in step with the collection before it changes
    const std::u16string oldName(nameAtSelection);
    const bool existed = m_users.Exists(oldName);
    // A copy, because its group and carried fields are needed after the stored record is deleted.
    const CUser replaced = m_users.GetUser(oldName);

    CUser user = values;
    // The group in the values is ignored, so a commit cannot move a user to another group.
    user.Set(CUser::GroupName, replaced.Get(CUser::GroupName));
    CarryOver(user, replaced);

    // A copy, because user is moved into the collection before the name is last used.
    const std::u16string newName(user.Get(CUser::Name));
    CStepRecorder step(*this);
    step.User(oldName);
    // The new key may hold another user that this commit replaces, so its record is kept for undo
    // too. The test keeps one key from being recorded twice.
    if (newName != oldName) step.User(newName);
    // The names are compared exactly, so changing "Anna" to "anna" also gives a new time stamp,
    // even with the same password.
    const bool sameUser =
        newName == oldName && m_users.Exists(newName) && user.Get(CUser::Password) == passwordAtSelection;
    if (!sameUser) user.Set(CUser::TimePassword, PasswordTimeStamp(now));

    UserCommit commit{oldName, newName, std::u16string(replaced.Get(CUser::GroupName)), existed, false, {}};
    // The old record goes before the new one is stored; with an unchanged name the reverse order
    // would delete the record just written.
    m_users.DeleteKey(oldName);
    if (existed) RemoveMember(commit.group, oldName);
    // The overwritten user's group has to be read and its index entry removed before SetUser
    // replaces the record; otherwise its name would stay listed under the old group.
    if (newName != oldName && m_users.Exists(newName)) {
        commit.overwroteOther = true;
        commit.overwrittenGroup = m_users.GetUser(newName).Get(CUser::GroupName);
        RemoveMember(commit.overwrittenGroup, newName);
    }
    m_users.SetUser(std::move(user));
    AddMember(commit.group, newName);
    IndexInStep();
    return commit;
}

std::vector<std::u16string> CRecordEditor::CommitGroup(std::u16string_view nameAtSelection, const CUserGroup& values) {
    const std::u16string oldName(nameAtSelection);
    const CUserGroup replaced = m_groups.GetGroup(oldName);
    CUserGroup group = values;
    CarryOver(group, replaced);
    const std::u16string newName(group.Get(CUserGroup::Name));
    CStepRecorder step(*this);
    step.Group(oldName);
    if (newName != oldName) step.Group(newName);

    // A rename takes the group's users along. Where another group has the old name in another letter
    // case (a file made elsewhere), only the users naming this group exactly go: the others stay with it.
    std::vector<std::u16string> moved;
    // Changing only the letter case, as from "Staff" to "STAFF", leaves the users as they are,
    // since they are matched to groups ignoring case.
    if (!EqualsNoCase(newName, oldName)) {
        auto& members = Members();
        auto list = members.find(FoldCase(oldName));
        if (list != members.end()) {
            const bool shared = HasCaseTwin(m_groups, oldName);
            NameList staying;
            for (std::u16string& name : list->second) {
                CUser user = m_users.GetUser(name);
                // With groups "Staff" and "STAFF" stored, renaming "Staff" to "Sales" moves a user
                // naming "Staff" but leaves users naming "STAFF" or "staff" in the shared list.
                if (shared && user.Get(CUser::GroupName) != oldName) {
                    staying.push_back(std::move(name));
                    continue;
                }
                user.Set(CUser::GroupName, newName);
                // Only the local copy has changed so far, so the recorder still finds the old
                // group in the collection.
                step.User(name);
                m_users.SetUser(std::move(user));
                moved.push_back(std::move(name));
            }
            // The old list is settled before members[...] below, which may insert an entry and
            // rehash, making the iterator list invalid.
            if (staying.empty())
                members.erase(list);
            else
                list->second = std::move(staying);
            NameList& target = members[FoldCase(newName)];
            // The list may already hold users who named the new group, so the moved ones are added
            // to it.
            target.insert(target.end(), moved.begin(), moved.end());
            IndexInStep();
        }
    }

    // Delete first, then store: if the name is unchanged, the other order would remove the new
    // record.
    m_groups.DeleteKey(oldName);
    m_groups.SetGroup(std::move(group));
    return moved;
}

// ----- New records.

std::optional<std::u16string> CRecordEditor::FreeUserName() const {
    return FirstFreeName(m_users, u"Utente");
}

std::optional<std::u16string> CRecordEditor::FreeGroupName() const {
    return FirstFreeName(m_groups, u"Gruppo");
}

CUser CRecordEditor::NewUserRecord(std::u16string_view name, std::u16string_view group, const LocalTime& now) {
    CUser user = NewRecord<CUser>(name);
    user.Set(CUser::GroupName, group);
    user.Set(CUser::TimePassword, NewUserTimeStamp(now));
    return user;
}

CUserGroup CRecordEditor::NewGroupRecord(std::u16string_view name) {
    return NewRecord<CUserGroup>(name);
}

std::optional<CUser> CRecordEditor::AddNewUser(std::u16string_view group, const LocalTime& now) {
    const std::optional<std::u16string> name = FreeUserName();
    // Leaving before the recorder exists means that running out of names changes and records
    // nothing.
    if (!name) return std::nullopt;
    Members();
    CUser user = NewUserRecord(*name, group, now);
    CStepRecorder step(*this);
    // The name is free, so the before side is empty and undo removes the new user.
    step.User(*name);
    m_users.SetUser(user);
    AddMember(group, *name);
    IndexInStep();
    return user;
}

std::optional<CUserGroup> CRecordEditor::AddNewGroup() {
    const std::optional<std::u16string> name = FreeGroupName();
    if (!name) return std::nullopt;
    CUserGroup group = NewGroupRecord(*name);
    CStepRecorder step(*this);
    step.Group(*name);
    // The index needs no update: it is built from the users alone and follows their version.
    m_groups.SetGroup(group);
    return group;
}

void CRecordEditor::StoreUser(CUser user) {
    Members();
    const std::u16string name(user.Get(CUser::Name));
    CStepRecorder step(*this);
    step.User(name);
    // The old entry is found through the stored record's group, so this must come before SetUser.
    // With no user stored there is no entry to remove.
    if (m_users.Exists(name)) RemoveMember(m_users.GetUser(name).Get(CUser::GroupName), name);
    AddMember(user.Get(CUser::GroupName), name);
    m_users.SetUser(std::move(user));
    IndexInStep();
}

void CRecordEditor::StoreUsers(std::vector<CUser> users) {
    Members();
    // The step is made here, each record looked up once: it goes into the history when all are stored (an
    // exception on the way records nothing, as CStepRecorder does).
    EditStep step;
    std::unordered_set<std::u16string> seen;
    MemberRemovals removals;
    for (CUser& user : users) {
        std::u16string name(user.Get(CUser::Name));
        if (!seen.insert(name).second) continue;  // the first of a name wins
        std::optional<CUser> stored = m_users.Lookup(name);
        // An identical record is neither stored nor put in the step, so storing only unchanged
        // users adds nothing to the history.
        if (stored && *stored == user) continue;
        // Only a user that changes its group moves in the index.
        if (!stored) {
            AddMember(user.Get(CUser::GroupName), name);
        } else if (stored->Get(CUser::GroupName) != user.Get(CUser::GroupName)) {
            std::u16string from = FoldCase(stored->Get(CUser::GroupName));
            std::u16string to = FoldCase(user.Get(CUser::GroupName));
            // Groups that differ only in letter case share one list, so going from "Staff" to
            // "staff" needs no change of the index.
            if (from != to) {
                // The removal waits until after the loop, so until then the name is in both lists.
                // As each name is handled once and the two lists differ, the later removal cannot
                // take out the entry added below.
                removals[std::move(from)].insert(name);
                m_members[std::move(to)].push_back(name);
            }
        }
        // The step takes a copy of user as the after side, before the record is moved into the
        // collection. The name is used up here, so the index work has to come first.
        if (m_history != nullptr) step.users.push_back({std::move(name), std::move(stored), user});
        m_users.SetUser(std::move(user));
    }
    RemoveMembers(removals);
    IndexInStep();
    if (m_history != nullptr && !step.Empty()) m_history->Add(std::move(step));
}

// ----- Deletes.

bool CRecordEditor::DeleteUser(std::u16string_view name) {
    if (!m_users.Exists(name)) return false;
    Members();
    CStepRecorder step(*this);
    step.User(name);
    // The group is read from the stored record, so the index is updated before the record is
    // deleted.
    RemoveMember(m_users.GetUser(name).Get(CUser::GroupName), name);
    m_users.DeleteKey(name);
    IndexInStep();
    return true;
}

std::vector<std::u16string> CRecordEditor::DeleteUsers(const std::vector<std::u16string>& names) {
    Members();
    CStepRecorder step(*this);
    std::vector<std::u16string> deleted;
    MemberRemovals removals;
    for (const std::u16string& name : names) {
        // A name given twice is no longer stored the second time, so it is recorded and returned
        // once.
        if (!m_users.Exists(name)) continue;
        step.User(name);
        // The group must be noted while the record still exists; the index entries go together
        // after the loop.
        removals[FoldCase(m_users.GetUser(name).Get(CUser::GroupName))].insert(name);
        m_users.DeleteKey(name);
        deleted.push_back(name);
    }
    RemoveMembers(removals);
    IndexInStep();
    return deleted;
}

std::vector<std::u16string> CRecordEditor::DeleteGroup(std::u16string_view name) {
    // Another group with the name in another letter case keeps the users: they are its members too.
    const bool shared = HasCaseTwin(m_groups, name);
    CStepRecorder step(*this);
    step.Group(name);
    m_groups.DeleteKey(name);
    // The recorder's destructor runs on this return too, so the deletion of the group alone can be
    // undone.
    if (shared) return {};
    auto& members = Members();
    auto list = members.find(FoldCase(name));
    if (list == members.end()) return {};
    // The names are moved out of the index before the loop, and the whole entry is erased at once,
    // so no user needs removing from it singly.
    NameList deleted = std::move(list->second);
    members.erase(list);
    for (const std::u16string& user : deleted) {
        // The users join the same step as the group, so one undo brings back the group and its
        // users together.
        step.User(user);
        m_users.DeleteKey(user);
    }
    IndexInStep();
    return deleted;
}

}  // namespace editusr
