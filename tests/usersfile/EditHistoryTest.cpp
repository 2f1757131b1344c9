// Undo and redo of the record edits: random edits with undos and redos between them on a generated file,
// checked against snapshots of the collections taken along the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "usersfile/RecordEditor.h"

namespace editusr {
namespace {

// One fixed time for all edits that take one, so the stored times do not depend on when the test
// runs.
const LocalTime kNow{2026, 12, 6, 9, 5, 3};

// Every record by key, every field.
struct Snapshot {
    // The values stand in the order of Record::Fields(), so equal positions mean the same field in
    // any two snapshots.
    std::map<std::u16string, std::vector<std::u16string>> users, groups;
    bool operator==(const Snapshot&) const = default;
};

// Record appears in no parameter, so callers must name both types. The values are copied into
// strings of their own, and a later edit cannot change a snapshot already taken.
template <class Collection, class Record>
std::map<std::u16string, std::vector<std::u16string>> Fields(const Collection& records) {
    std::map<std::u16string, std::vector<std::u16string>> all;
    records.ForEach([&](std::u16string_view key, const Record& record) {
        auto& fields = all[std::u16string(key)];
        for (const auto& info : Record::Fields()) fields.emplace_back(record.Get(info.field));
    });
    return all;
}

// The editor changes the two collections and records its steps in the history. Some tests run many
// rounds in one test body: they call SetUp() and clear the history at the start of a round, and
// empty the collections at its end.
class EditHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int g = 0; g < 4; ++g) m_groups.SetGroup(CRecordEditor::NewGroupRecord(u"Group" + DecimalText(g)));
        for (int u = 0; u < 30; ++u) {
            // The users' group names are in lower case while the groups are Group0 to Group3, so
            // members must be matched ignoring case. u % 5 also yields group4, for which no group
            // record exists, so six users belong to a group that is not there.
            CUser user = CRecordEditor::NewUserRecord(u"user" + DecimalText(u), u"group" + DecimalText(u % 5), kNow);
            user.Set(CUser::Email, DecimalText(u));
            m_users.SetUser(user);
        }
        // The records above went straight into the collections and not through the editor, so
        // filling them leaves no steps to undo.
        m_editor.SetHistory(&m_history);
    }

    Snapshot Take() const { return {Fields<CUserList, CUser>(m_users), Fields<CUserGroupList, CUserGroup>(m_groups)}; }

    // The editor's users-by-group index agrees with the collection.
    void ExpectMembersInStep() {
        // Builds the grouping anew from the records, with folded group names so that "Group1" and
        // "group1" count as one, and holds the editor's own index against it.
        std::map<std::u16string, std::vector<std::u16string>> byGroup;
        m_users.ForEach([&](std::u16string_view key, const CUser& user) {
            byGroup[FoldCase(user.Get(CUser::GroupName))].emplace_back(key);
        });
        for (auto& [folded, names] : byGroup) {
            // The index promises no order here, so both lists are sorted before they are compared.
            std::vector<std::u16string> indexed = m_editor.UsersOfGroup(folded);
            std::sort(indexed.begin(), indexed.end());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(indexed, names) << Utf16ToUtf8(folded);
        }
    }

    // One random edit of the kinds the window and rtusers make.
    void RandomEdit(std::mt19937& random) {
        auto pick = [&](const auto& collection) {
            std::vector<std::u16string> keys;
            collection.ForEach([&](std::u16string_view key, const auto&) { keys.emplace_back(key); });
            // An empty collection gives an empty name, which also avoids a remainder by zero.
            // Deletes can empty the collections, so the edits below may get such a name.
            return keys.empty() ? std::u16string() : keys[random() % keys.size()];
        };
        const std::u16string user = pick(m_users);
        const std::u16string group = pick(m_groups);
        // Only 1000 names are possible, so now and then a rename may hit a name in use and replace
        // that record, which an undo must bring back too.
        const std::u16string fresh = u"n" + DecimalText(static_cast<int64_t>(random() % 1000));
        switch (random() % 8) {
            case 0: {  // a field commit, a new password, or a rename
                CUser values = m_users.GetUser(user);
                const int what = static_cast<int>(random() % 3);
                if (what == 0) values.Set(CUser::Email, fresh);
                if (what == 1) values.Set(CUser::Password, fresh);
                if (what == 2) values.Set(CUser::Name, fresh);
                // The stored password is passed beside the new values. The two differ when a new
                // password was set above and agree for the email and the rename.
                m_editor.CommitUser(user, m_users.GetUser(user).Get(CUser::Password), values, kNow);
                break;
            }
            case 1: {  // a group's field or a rename, which takes its users along
                CUserGroup values = m_groups.GetGroup(group);
                values.Set(random() % 2 ? CUserGroup::Name : CUserGroup::Description, fresh);
                m_editor.CommitGroup(group, values);
                break;
            }
            case 2:
                m_editor.AddNewUser(group, kNow);
                break;
            case 3:
                m_editor.AddNewGroup();
                break;
            case 4:
                m_editor.DeleteUser(user);
                break;
            case 5:
                m_editor.DeleteGroup(group);
                break;
            case 6: {  // rtusers moves a user to another group
                CUser moved = m_users.GetUser(user);
                moved.Set(CUser::GroupName, group);
                // With no users left there is no record to move, and a user with an empty name
                // must not be stored.
                if (!user.empty()) m_editor.StoreUser(moved);
                break;
            }
            default:
                // No edit here creates a user of this name, so this case reliably checks that an
                // edit without effect adds no step.
                m_editor.DeleteUser(u"nobody");  // no change: no step
                break;
        }
    }

    // Commits of the record under a new name, as the window makes them.
    void RenameUser(std::u16string_view from, std::u16string_view to) {
        // Starts from the stored record and passes its own password, so the name is all that the
        // commit changes.
        CUser values = m_users.GetUser(from);
        values.Set(CUser::Name, to);
        m_editor.CommitUser(from, values.Get(CUser::Password), values, kNow);
    }
    void RenameGroup(std::u16string_view from, std::u16string_view to) {
        CUserGroup values = m_groups.GetGroup(from);
        values.Set(CUserGroup::Name, to);
        m_editor.CommitGroup(from, values);
    }

    CUserList m_users;
    CUserGroupList m_groups;
    CEditHistory m_history;
    CRecordEditor m_editor{m_users, m_groups};
};

// Keeps a list of snapshots beside the history and moves an index through it as the history moves.
// After each step the records must equal the snapshot at that index.
TEST_F(EditHistoryTest, UndoAndRedoGiveBackEveryStateAlongTheWay) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Fills the collections again, since the end of each round empties them. The history is
        // cleared next, because steps from the last seed do not belong to these records.
        SetUp();
        m_history.Clear();
        std::mt19937 random(seed);
        // states[i] is the state after i steps done; an undo goes back one, a redo forward one.
        std::vector<Snapshot> states{Take()};
        size_t done = 0;
        for (int action = 0; action < 60; ++action) {
            const unsigned roll = random() % 10;
            // Rolls 0 and 1 undo and roll 2 redoes. If there is nothing to undo, 0 and 1 redo
            // where possible, and all that is left over becomes an edit.
            if (roll < 2 && m_history.CanUndo()) {
                ASSERT_NE(m_editor.Undo(), nullptr);
                --done;
            } else if (roll < 3 && m_history.CanRedo()) {
                ASSERT_NE(m_editor.Redo(), nullptr);
                ++done;
            } else {
                const Snapshot before = Take();
                RandomEdit(random);
                const Snapshot after = Take();
                if (after == before) {
                    // An edit without effect must not throw away the undone steps. With three
                    // states and done at 1, state 2 can still be redone, as 1 + 1 < 3.
                    EXPECT_EQ(m_history.CanRedo(), done + 1 < states.size());  // no change, no step
                    continue;
                }
                // A real edit after undos drops the states ahead. With five states and done at 2,
                // states 0 to 2 are kept and the new one becomes state 3, matching done after the
                // increment.
                states.resize(done + 1);
                states.push_back(after);
                ++done;
                EXPECT_FALSE(m_history.CanRedo());
            }
            ASSERT_EQ(Take(), states[done]) << "after action " << action;
            ExpectMembersInStep();
        }
        while (m_editor.Undo() != nullptr) --done;
        // Undoing until nothing is left must take exactly as many steps as were counted: a lost or
        // an extra step would leave done off zero.
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(Take(), states.front());
        while (m_editor.Redo() != nullptr) ++done;
        EXPECT_EQ(Take(), states.back());
        ExpectMembersInStep();
        m_users.DeleteAll();
        m_groups.DeleteAll();
    }
}

TEST_F(EditHistoryTest, ASaveMarksTheStateThatUndoAndRedoComeBackTo) {
    // A history with no steps counts as saved.
    EXPECT_TRUE(m_history.AtSaved());
    m_editor.DeleteUser(u"user1");
    EXPECT_FALSE(m_history.AtSaved());
    m_history.MarkSaved();
    m_editor.DeleteUser(u"user2");
    m_editor.Undo();
    EXPECT_TRUE(m_history.AtSaved());
    // Goes back past the save itself: user1 is there again, which is not what was saved, until the
    // redo deletes it once more.
    m_editor.Undo();
    EXPECT_FALSE(m_history.AtSaved());
    m_editor.Redo();
    EXPECT_TRUE(m_history.AtSaved());
    // An edit after an undo: the saved state can no longer be reached.
    m_editor.Undo();
    // The saved state had user1 deleted. That step was just undone, and this edit takes its place,
    // so no undo or redo leads there any more.
    m_editor.DeleteUser(u"user3");
    EXPECT_FALSE(m_history.AtSaved());
    while (m_editor.Undo() != nullptr) EXPECT_FALSE(m_history.AtSaved());
}

TEST_F(EditHistoryTest, AGroupDeleteHoldsTheGroupAndItsUsersOnly) {
    m_editor.DeleteGroup(u"Group1");
    // Undo returns the step it has just taken back, with before and after as they were for the
    // edit: a deleted record has a before and no after.
    const EditStep* step = m_editor.Undo();
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->groups.size(), 1u);
    EXPECT_EQ(step->groups[0].key, u"Group1");
    EXPECT_TRUE(step->groups[0].before && !step->groups[0].after);
    // 30 users spread over five group names give six each. They are found although their group is
    // spelled "group1" and the deleted one "Group1".
    EXPECT_EQ(step->users.size(), 6u);  // user1, user6, ... user26
    for (const auto& change : step->users) EXPECT_EQ(change.before->Get(CUser::GroupName), u"group1");
    EXPECT_TRUE(m_users.Exists(u"user26"));
}

TEST_F(EditHistoryTest, RenamesSinceTheSaveFollowTheStepsBetween) {
    struct Case {
        const char* what;
        // Runs the edits on the fixture. The pairs below are the net renames expected between the
        // saved state and the state these edits end in.
        std::function<void()> steps;
        RenamePairs groups, users;
    };
    const Case cases[] = {
        {"a user and a group renamed after the save",
         [this] {
             RenameUser(u"user1", u"anna");
             RenameGroup(u"Group1", u"Line");  // its users move along: they are changed, not renamed
         },
         {{u"Group1", u"Line"}},
         {{u"user1", u"anna"}}},
        {"a group renamed in letter case only",
         [this] { RenameGroup(u"Group1", u"GROUP1"); },
         {{u"Group1", u"GROUP1"}},
         {}},
        {"edits before the save do not count",
         [this] {
             RenameUser(u"user1", u"anna");
             m_history.MarkSaved();
             RenameUser(u"user2", u"bert");
         },
         {},
         {{u"user2", u"bert"}}},
        {"renames in a row make one",
         [this] {
             // The user's and the group's renames alternate, so each chain must be followed past
             // steps of the other kind: user1 to a to b, and Group2 to X to Y.
             RenameUser(u"user1", u"a");
             RenameGroup(u"Group2", u"X");
             RenameUser(u"a", u"b");
             RenameGroup(u"X", u"Y");
         },
         {{u"Group2", u"Y"}},
         {{u"user1", u"b"}}},
        {"renamed back: no rename",
         [this] {
             // The chain ends at the name it began with, so the pair user1 to user1 must be left
             // out.
             RenameUser(u"user1", u"a");
             RenameUser(u"a", u"user1");
         },
         {},
         {}},
        {"a rename undone: no rename",
         [this] {
             RenameUser(u"user1", u"a");
             RenameGroup(u"Group1", u"Line");
             m_editor.Undo();
             m_editor.Undo();
         },
         {},
         {}},
        {"undone and redone",
         [this] {
             RenameUser(u"user1", u"a");
             m_editor.Undo();
             m_editor.Redo();
         },
         {},
         {{u"user1", u"a"}}},
        {"renames undone since the save go back",
         [this] {
             // Here the records end up behind the save. The steps are followed backwards, so each
             // pair starts at the saved name: b becomes user1, and Line becomes Group3.
             RenameUser(u"user1", u"a");
             RenameUser(u"a", u"b");
             RenameGroup(u"Group3", u"Line");
             m_history.MarkSaved();
             m_editor.Undo();
             m_editor.Undo();
             m_editor.Undo();
         },
         {{u"Line", u"Group3"}},
         {{u"b", u"user1"}}},
        {"a record deleted under its new name: a new record of that name is another",
         [this] {
             // This is the name AddNewUser gives first, so after the delete a new user gets the
             // very same name. The delete must end the chain, or user1 would seem renamed to a
             // user that has nothing to do with it.
             RenameUser(u"user1", u"Utente00001");
             m_editor.DeleteUser(u"Utente00001");
             ASSERT_EQ(m_editor.AddNewUser(u"Group1", kNow)->Get(CUser::Name), u"Utente00001");
         },
         {},
         {}},
        {"edits that add or delete without a rename",
         [this] {
             m_editor.DeleteGroup(u"Group1");
             m_editor.AddNewGroup();
             m_editor.AddNewUser(u"Group2", kNow);
             m_editor.DeleteUser(u"user2");
             RenameUser(u"user3", u"user4");  // replaces user4: one user removed, none added
         },
         {},
         {}},
        {"the saved state out of reach",
         [this] {
             // The saved state lies on a step that was undone and then replaced by the next edit.
             // No path of steps leads from it to now, so even the rename of user2 is not reported.
             RenameUser(u"user1", u"a");
             m_history.MarkSaved();
             m_editor.Undo();
             RenameUser(u"user2", u"b");
         },
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The cleared history takes the present state as saved, so cases that never call
        // MarkSaved() count their renames from here.
        m_history.Clear();
        c.steps();
        const CEditHistory::Renames renames = m_history.RenamesSinceSaved();
        EXPECT_EQ(renames.groups, c.groups);
        EXPECT_EQ(renames.users, c.users);
        m_users.DeleteAll();
        m_groups.DeleteAll();
    }
}

}  // namespace
}  // namespace editusr
