// The comparison of two states of the records: added, deleted, renamed and changed records in the words
// rtusers diff and the window's review use, secrets only said to have changed, and the same answer for an
// edited copy that shares most of its storage with the original as for two collections that share nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "usersfile/Differences.h"
#include "usersfile/RecordEditor.h"

namespace editusr {
namespace {

using Lines = std::vector<std::u16string>;

// The password is built from the name, so users of different names have different passwords, and
// each contains the word "secret" that SecretValuesAreNotCarried searches the printed lines for.
CUser User(std::u16string_view name, std::u16string_view group, std::u16string_view email) {
    CUser user;
    user.Set(CUser::Name, name);
    user.Set(CUser::GroupName, group);
    user.Set(CUser::Password, u"secret-of-" + std::u16string(name));
    user.Set(CUser::Email, email);
    return user;
}

// Only the name and the description are set. A field set later, such as DefLevel, therefore shows
// an empty old value in the differences.
CUserGroup Group(std::u16string_view name, std::u16string_view description) {
    CUserGroup group;
    group.Set(CUserGroup::Name, name);
    group.Set(CUserGroup::Description, description);
    return group;
}

// A small file's records, built afresh for each side so that the two share nothing.
struct Records {
    CUserGroupList groups;
    CUserList users;
    // The names mix upper and lower case on purpose: ignoring case the users enumerate as alice,
    // Bob, dave, while by plain character codes Bob would come first.
    Records() {
        groups.SetGroup(Group(u"Operators", u"line"));
        groups.SetGroup(Group(u"Maintenance", u"fixes"));
        users.SetUser(User(u"Bob", u"Operators", u"bob@plant"));
        users.SetUser(User(u"alice", u"Operators", u"alice@plant"));
        users.SetUser(User(u"dave", u"Maintenance", u"dave@plant"));
    }
    // Stores the user under a new name, the other fields as they are.
    void RenameUser(std::u16string_view from, std::u16string_view to) {
        // The user is copied out before its key is deleted, since the name is the key and the
        // record is stored anew. The password stays that of the old name, so a rename by itself
        // changes no other field.
        CUser user = users.GetUser(from);
        users.DeleteKey(from);
        user.Set(CUser::Name, to);
        users.SetUser(user);
    }
};

// Each case edits a second set of records and states the whole list of lines expected, so order
// counts too: group lines come before user lines, and within each the order is added, deleted,
// renamed, changed, with changed fields indented beneath their record.
TEST(Differences, EachKindOfChangeInTheWordsOfTheDiff) {
    struct Case {
        const char* what;
        std::function<void(Records&)> edit;
        // Each pair is the old name and the new name. The comparison is told of renames through
        // these and does not guess them from similar records.
        RenamePairs groupRenames, userRenames;
        Lines lines;
    };
    const Case cases[] = {
        {"the same records", [](Records&) {}, {}, {}, {}},
        {"records added, in enumeration order ignoring case",
         [](Records& b) {
             // zed is stored before Carla but expected after her, so the lines follow the order of
             // the keys and not the order of the edits.
             b.groups.SetGroup(Group(u"Line 8", u""));
             b.users.SetUser(User(u"zed", u"Line 8", u""));
             b.users.SetUser(User(u"Carla", u"Maintenance", u""));
         },
         {},
         {},
         {u"added group Line 8", u"added user Maintenance\\Carla", u"added user Line 8\\zed"}},
        {"records deleted, a group before the users",
         [](Records& b) {
             // The user is deleted before his group, yet the group's line is expected first,
             // because all group differences are printed ahead of the user differences.
             b.users.DeleteKey(u"dave");
             b.groups.DeleteKey(u"Maintenance");
         },
         {},
         {},
         {u"deleted group Maintenance", u"deleted user Maintenance\\dave"}},
        {"fields changed, named with the group on the second side",
         [](Records& b) {
             // Email is set before GroupName, but GroupName is expected first: the field lines do
             // not follow the order of the edits. The heading reads Maintenance\Bob, the group he
             // has after the edit.
             CUser bob = b.users.GetUser(u"Bob");
             bob.Set(CUser::Email, u"robert@plant");
             bob.Set(CUser::GroupName, u"Maintenance");
             b.users.SetUser(bob);
             CUserGroup group = b.groups.GetGroup(u"Operators");
             group.Set(CUserGroup::DefLevel, u"3");
             b.groups.SetGroup(group);
         },
         {},
         {},
         {u"changed group Operators", u"    DefLevel: \"\" -> \"3\"", u"changed user Maintenance\\Bob",
          u"    GroupName: \"Operators\" -> \"Maintenance\"", u"    Email: \"bob@plant\" -> \"robert@plant\""}},
        {"secrets only said to have changed",
         [](Records& b) {
             CUser bob = b.users.GetUser(u"Bob");
             bob.Set(CUser::Password, u"new-secret");
             // Bob had no numeric password before. The expected line is still just "changed", so
             // it does not even tell that the old value was empty.
             bob.Set(CUser::NumericPassword, u"4711");
             b.users.SetUser(bob);
         },
         {},
         {},
         {u"changed user Operators\\Bob", u"    Password: changed", u"    NumericPassword: changed"}},
        {"a user renamed, with the other fields that changed beneath",
         [](Records& b) {
             // The rename alone would leave password and email as Bob had them, so both are
             // changed afterwards to get field lines beneath the rename. The name itself is not
             // listed as a changed field.
             b.RenameUser(u"Bob", u"Robert");
             CUser robert = b.users.GetUser(u"Robert");
             robert.Set(CUser::Password, u"new-secret");
             robert.Set(CUser::Email, u"robert@plant");
             b.users.SetUser(robert);
         },
         {},
         {{u"Bob", u"Robert"}},
         {u"renamed user Operators\\Bob -> Robert", u"    Password: changed",
          u"    Email: \"bob@plant\" -> \"robert@plant\""}},
        {"the same rename not given: a user deleted and one added",
         [](Records& b) { b.RenameUser(u"Bob", u"Robert"); },
         {},
         {},
         {u"added user Operators\\Robert", u"deleted user Operators\\Bob"}},
        {"a group renamed with its users moved",
         [](Records& b) {
             // Nothing links the two collections here, so the group is replaced by hand and its
             // users are then moved by hand as well. The users' lines remain although the group's
             // rename is known, since their GroupName field did change.
             CUserGroup group = b.groups.GetGroup(u"Operators");
             b.groups.DeleteKey(u"Operators");
             group.Set(CUserGroup::Name, u"Line");
             b.groups.SetGroup(group);
             // Bob is edited first, but alice is expected first because the order ignores case.
             for (const char16_t* name : {u"Bob", u"alice"}) {
                 CUser user = b.users.GetUser(name);
                 user.Set(CUser::GroupName, u"Line");
                 b.users.SetUser(user);
             }
         },
         {{u"Operators", u"Line"}},
         {},
         {u"renamed group Operators -> Line", u"changed user Line\\alice", u"    GroupName: \"Operators\" -> \"Line\"",
          u"changed user Line\\Bob", u"    GroupName: \"Operators\" -> \"Line\""}},
        {"pairs that name no deleted and added record are left out",
         [](Records& b) {
             // No pair fits. Operators and Maintenance are on both sides, dave was not deleted and
             // so can be neither the old name nor an added one, and nobody does not exist. Robert
             // is thus plainly added, and alice and Bob plainly deleted.
             b.RenameUser(u"Bob", u"Robert");
             b.users.DeleteKey(u"alice");
         },
         {{u"Operators", u"Maintenance"}},
         {{u"dave", u"Robert"}, {u"Bob", u"dave"}, {u"alice", u"nobody"}},
         {u"added user Operators\\Robert", u"deleted user Operators\\alice", u"deleted user Operators\\Bob"}},
        {"a record in two pairs: the first pair takes it",
         [](Records& b) {
             // Both Rob and Robert could be Bob's new name. The first pair uses Bob up, which
             // leaves Robert as added. Rob was built with the password "secret-of-Rob" and Bob's
             // email, so only the password differs beneath the rename.
             b.RenameUser(u"Bob", u"Robert");
             b.users.SetUser(User(u"Rob", u"Operators", u"bob@plant"));
         },
         {},
         {{u"Bob", u"Rob"}, {u"Bob", u"Robert"}},
         {u"added user Operators\\Robert", u"renamed user Operators\\Bob -> Rob", u"    Password: changed"}},
        {"added, deleted, renamed, changed: each kind in its place",
         [](Records& b) {
             // Alicia keeps all of alice's other fields, so her rename has no lines beneath it.
             b.RenameUser(u"alice", u"Alicia");
             b.users.DeleteKey(u"dave");
             b.users.SetUser(User(u"Zoe", u"Operators", u""));
             // Keys that differ only in case are two records: bob is added while Bob stays. bob is
             // expected before Zoe, which plain character order would turn round.
             b.users.SetUser(User(u"bob", u"Operators", u""));
             // This replaces the stored Bob. The password comes from the same name and is equal,
             // so the email is the only difference.
             b.users.SetUser(User(u"Bob", u"Operators", u"other@plant"));
         },
         {},
         {{u"alice", u"Alicia"}},
         {u"added user Operators\\bob", u"added user Operators\\Zoe", u"deleted user Maintenance\\dave",
          u"renamed user Operators\\alice -> Alicia", u"changed user Operators\\Bob",
          u"    Email: \"bob@plant\" -> \"other@plant\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Records a;
        // Built by its own constructor and not copied from the first side, so equal records must
        // be found equal by their contents and not by shared storage.
        Records b;
        c.edit(b);
        const Differences groups = CompareGroups(a.groups, b.groups, c.groupRenames);
        const Differences users = CompareUsers(a.users, b.users, c.userRenames);
        EXPECT_EQ(DifferenceLines(groups, users), c.lines);
        // Empty() and the printed lines must agree, so that a caller may use either to tell that
        // nothing changed. Only the first case expects no lines.
        EXPECT_EQ(groups.Empty() && users.Empty(), c.lines.empty());
    }
}

// Looks into the result itself and not just the printed text, so that a password cannot travel in
// the data and merely be left out of the lines.
TEST(Differences, SecretValuesAreNotCarried) {
    const Records a;
    Records b;
    b.RenameUser(u"Bob", u"Robert");
    CUser alice = b.users.GetUser(u"alice");
    // Both the old password, "secret-of-alice", and the new one contain "secret", so the search at
    // the end would find either of them.
    alice.Set(CUser::Password, u"new-secret");
    b.users.SetUser(alice);
    const Differences users = CompareUsers(a.users, b.users, {{u"Bob", u"Robert"}});
    ASSERT_EQ(users.renamed.size(), 1u);
    ASSERT_EQ(users.changed.size(), 1u);
    EXPECT_EQ(users.renamed[0].changes, std::vector<Differences::FieldChange>{});  // the same password
    // For a secret the old and the new value stay empty and the last member is true, which is how
    // the printing knows to say only "changed".
    EXPECT_EQ(users.changed[0].changes, (std::vector<Differences::FieldChange>{{u"Password", u"", u"", true}}));
    for (const std::u16string& line : DifferenceLines({}, users)) EXPECT_EQ(line.find(u"secret"), line.npos);
}

// The window compares the records as they are with a copy taken at the last save, which shares their
// storage but for what was edited since. Records in chunks of 128: 1,200 users spread over many of them.
class SharedCopyDifferences : public testing::Test {
protected:
    // The division puts 100 users in each of the 12 groups: Utente500 goes to Gruppo5, as 500 /
    // 100 is 5.
    void SetUp() override {
        for (int g = 0; g < 12; ++g) m_groups.SetGroup(Group(u"Gruppo" + DecimalText(g), u""));
        for (int n = 0; n < 1200; ++n) {
            const std::u16string name = u"Utente" + DecimalText(n);
            m_users.SetUser(User(name, u"Gruppo" + DecimalText(n / 100), name + u"@plant"));
        }
        // The copies are taken before any edit, and the history is marked saved with the records
        // in the same state. Both must stand for the same moment, or the renames taken from the
        // history would not fit the records in the copies.
        m_groups.CopyTo(m_savedGroups);
        m_users.CopyTo(m_savedUsers);
        m_editor.SetHistory(&m_history);
        m_history.MarkSaved();
    }

    // The differences from the saved copy to the records now, with the renames of the history; checked to
    // be what the same comparison gives against records that share nothing with the copy.
    std::pair<Differences, Differences> Compare() const {
        // A rename can't be told from a delete and an add by comparing the records, so the pairs
        // come from the history, counted from MarkSaved.
        const CEditHistory::Renames renames = m_history.RenamesSinceSaved();
        std::pair<Differences, Differences> shared{CompareGroups(m_savedGroups, m_groups, renames.groups),
                                                   CompareUsers(m_savedUsers, m_users, renames.users)};
        // The second comparison uses collections filled record by record from the present state.
        // If skipping shared storage ever hid or invented a difference, the two results would
        // differ here, in every test that calls Compare().
        CUserGroupList groups;
        CUserList users;
        m_groups.ForEach([&](std::u16string_view, const CUserGroup& group) { groups.SetGroup(group); });
        m_users.ForEach([&](std::u16string_view, const CUser& user) { users.SetUser(user); });
        EXPECT_EQ(CompareGroups(m_savedGroups, groups, renames.groups), shared.first);
        EXPECT_EQ(CompareUsers(m_savedUsers, users, renames.users), shared.second);
        return shared;
    }

    // The users of a group, in enumeration order.
    std::vector<std::u16string> Members(std::u16string_view group) const {
        std::vector<std::u16string> names;
        // Reads the saved copy, so the members can still be listed after the test has deleted or
        // renamed the group in the live records.
        m_savedUsers.ForEach([&](std::u16string_view key, const CUser& user) {
            if (user.Get(CUser::GroupName) == group) names.emplace_back(key);
        });
        return names;
    }

    CUserGroupList m_groups, m_savedGroups;
    CUserList m_users, m_savedUsers;
    CEditHistory m_history;
    // Works on the two live collections, so they must be declared above it. The saved copies are
    // never given to it.
    CRecordEditor m_editor{m_users, m_groups};
};

TEST_F(SharedCopyDifferences, AFieldCommitShowsThatUserOnly) {
    CUser values = m_users.GetUser(u"Utente500");
    values.Set(CUser::Email, u"new@plant");
    // The name is kept and the password is the one already stored, so the commit leaves
    // TimePassword alone and the email is the only field to show.
    m_editor.CommitUser(u"Utente500", values.Get(CUser::Password), values, LocalTime{2026, 12, 6, 9, 5, 3});
    const auto [groups, users] = Compare();
    EXPECT_EQ(DifferenceLines(groups, users),
              (Lines{u"changed user Gruppo5\\Utente500", u"    Email: \"Utente500@plant\" -> \"new@plant\""}));
}

TEST_F(SharedCopyDifferences, NewUsersShowAsAddedAlsoWhenTheySplitAChunk) {
    // "Utente00001" and on sort between "Utente0" and "Utente1": 300 of them overfill one chunk.
    for (int n = 0; n < 300; ++n) ASSERT_TRUE(m_editor.AddNewUser(u"Gruppo3", LocalTime{2026, 12, 6, 9, 5, 3}));
    const auto [groups, users] = Compare();
    EXPECT_TRUE(groups.Empty());
    EXPECT_TRUE(users.deleted.empty() && users.renamed.empty() && users.changed.empty());
    ASSERT_EQ(users.added.size(), 300u);
    // The numbers have five digits, so text order equals number order and the first and last
    // entries show the whole run from 00001 to 00300.
    EXPECT_EQ(users.added.front(), (Differences::Entry{u"Utente00001", u"Gruppo3"}));
    EXPECT_EQ(users.added.back(), (Differences::Entry{u"Utente00300", u"Gruppo3"}));
}

TEST_F(SharedCopyDifferences, AGroupDeleteShowsTheGroupAndItsUsersDeleted) {
    m_editor.DeleteGroup(u"Gruppo7");
    const auto [groups, users] = Compare();
    // A group belongs to no group, so the second member of its entry is empty.
    EXPECT_EQ(groups.deleted, (std::vector<Differences::Entry>{{u"Gruppo7", u""}}));
    EXPECT_TRUE(groups.added.empty() && groups.changed.empty() && groups.renamed.empty());
    std::vector<std::u16string> deleted;
    for (const auto& entry : users.deleted) {
        EXPECT_EQ(entry.group, u"Gruppo7");
        deleted.push_back(entry.name);
    }
    // Compares the order as well as the names: the deleted users must come in the order in which
    // the saved copy enumerates them.
    EXPECT_EQ(deleted, Members(u"Gruppo7"));
    EXPECT_TRUE(users.added.empty() && users.changed.empty() && users.renamed.empty());
}

TEST_F(SharedCopyDifferences, AGroupRenameShowsTheRenameAndItsUsersMoved) {
    CUserGroup values = m_groups.GetGroup(u"Gruppo2");
    values.Set(CUserGroup::Name, u"Linea 2");
    // The commit returns the users it moved along, here Utente200 to Utente299.
    ASSERT_EQ(m_editor.CommitGroup(u"Gruppo2", values).size(), 100u);
    const auto [groups, users] = Compare();
    // The last member is empty because the new name is already told by the pair and is not
    // repeated as a field change.
    EXPECT_EQ(groups.renamed, (std::vector<Differences::Renamed>{{u"Gruppo2", u"Linea 2", u"", {}}}));
    EXPECT_TRUE(groups.added.empty() && groups.deleted.empty() && groups.changed.empty());
    std::vector<std::u16string> moved;
    for (const auto& changed : users.changed) {
        EXPECT_EQ(changed.group, u"Linea 2");
        EXPECT_EQ(changed.changes,
                  (std::vector<Differences::FieldChange>{{u"GroupName", u"Gruppo2", u"Linea 2", false}}));
        moved.push_back(changed.name);
    }
    // The users keep their own names and so their keys, which is why they are still in the order
    // of the saved copy.
    EXPECT_EQ(moved, Members(u"Gruppo2"));
    EXPECT_TRUE(users.added.empty() && users.deleted.empty() && users.renamed.empty());
}

TEST_F(SharedCopyDifferences, AUserCommittedUnderANewNameShowsAsRenamed) {
    CUser values = m_users.GetUser(u"Utente42");
    values.Set(CUser::Name, u"Operatore");
    // User() sets no TimePassword, so the old value shows as empty. The parts 9, 5, 3 of the time
    // given appear with leading zeros, as 09:05:03.
    m_editor.CommitUser(u"Utente42", values.Get(CUser::Password), values, LocalTime{2026, 12, 6, 9, 5, 3});
    const auto [groups, users] = Compare();
    // A user under a new name is another user to the TimePassword rule: the time is renewed.
    EXPECT_EQ(DifferenceLines(groups, users), (Lines{u"renamed user Gruppo0\\Utente42 -> Operatore",
                                                     u"    TimePassword: \"\" -> \"2026-12-06T09:05:03Z\""}));
}

}  // namespace
}  // namespace editusr
