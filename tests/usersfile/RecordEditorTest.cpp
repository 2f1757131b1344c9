// The record-editing rules: commits of users and groups, the TimePassword rule, renames carried to the
// users, deletes, free names and the defaults of new records.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "usersfile/RecordEditor.h"

namespace editusr {
namespace {

// The single digits in day, hour, minute and second show whether a writer of the time pads them
// with zeros.
const LocalTime kNow{2026, 12, 6, 9, 5, 3};

// The fixed old TimePassword makes a renewal visible, and the scripts and the style are filled so
// that a test can see whether a commit loses them.
CUser User(std::u16string_view name, std::u16string_view group, std::u16string_view password = u"pw") {
    CUser user;
    user.Set(CUser::Name, name);
    user.Set(CUser::GroupName, group);
    user.Set(CUser::Password, password);
    user.Set(CUser::TimePassword, u"2020-01-01T00:00:00Z");
    user.Set(CUser::LogonScript, u"logon.bas");
    user.Set(CUser::LogoffScript, u"logoff.bas");
    user.Set(CUser::SynopticStyleSuorce, u"style");
    return user;
}

CUserGroup Group(std::u16string_view name) {
    CUserGroup group;
    group.Set(CUserGroup::Name, name);
    group.Set(CUserGroup::LogonScript, u"group.bas");
    return group;
}

// What the editor hands over: the fields it has, no group, no scripts.
CUser Values(const CUser& shown) {
    // The name, password and remaining fields stay as shown. The four emptied ones must come from
    // the stored record at a commit, not from these values.
    CUser values = shown;
    for (CUser::Field none : {CUser::GroupName, CUser::LogonScript, CUser::LogoffScript, CUser::SynopticStyleSuorce})
        values.Set(none, u"");
    return values;
}

// Lets lists of names be compared whatever their order. Sorting goes by character code, so
// capitals come first: "Bobby" stands before "anna".
std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Each test starts with three users of one group, who spell it "Op", "op" and "OP", and one user
// in Maint.
class RecordEditorTest : public testing::Test {
protected:
    void SetUp() override {
        m_groups.SetGroup(Group(u"Op"));
        m_groups.SetGroup(Group(u"Maint"));
        m_users.SetUser(User(u"anna", u"Op"));
        m_users.SetUser(User(u"bob", u"op"));
        m_users.SetUser(User(u"carl", u"OP"));
        m_users.SetUser(User(u"dora", u"Maint"));
    }

    CUserList m_users;
    CUserGroupList m_groups;
    // The editor works on the two lists above, so they are declared first: members are built in
    // this order and destroyed in reverse. The lists are still empty at that point; SetUp fills
    // them afterwards.
    CRecordEditor m_editor{m_users, m_groups};
};

TEST_F(RecordEditorTest, UserCommitKeepsOrRenewsTimePassword) {
    struct Case {
        const char* what;
        std::u16string_view newName;
        std::u16string_view newPassword;
        std::u16string_view nameAtSelection;
        std::u16string_view passwordAtSelection;
        bool renewed;
    };
    // TimePassword stays only when name and password both equal those at the selection and the
    // user exists. In the third case the stored password already is "pw", but the selection had
    // "old", so comparing with the record would miss the change. "ghost" equals its selection too,
    // yet no such user exists, so the commit adds one with a new time.
    const Case cases[] = {
        {"only the e-mail changed", u"anna", u"pw", u"anna", u"pw", false},
        {"the password changed", u"anna", u"new", u"anna", u"pw", true},
        {"a password changed earlier since the selection", u"anna", u"pw", u"anna", u"old", true},
        {"the name changed", u"anna2", u"pw", u"anna", u"pw", true},
        {"no user under the name", u"ghost", u"pw", u"ghost", u"pw", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave anna2 or a changed anna behind, so each case starts again from one
        // fresh user.
        m_users.DeleteAll();
        m_users.SetUser(User(u"anna", u"Op"));
        CUser values = Values(m_users.GetUser(u"anna"));
        values.Set(CUser::Name, c.newName);
        values.Set(CUser::Password, c.newPassword);
        values.Set(CUser::Email, u"anna@plant.example");
        m_editor.CommitUser(c.nameAtSelection, c.passwordAtSelection, values, kNow);

        const CUser stored = m_users.GetUser(c.newName);
        EXPECT_EQ(stored.Get(CUser::Email), u"anna@plant.example");
        EXPECT_EQ(stored.Get(CUser::TimePassword), c.renewed ? u"2026-12-06T09:05:03Z" : u"2020-01-01T00:00:00Z");
    }
}

TEST_F(RecordEditorTest, UserCommitReplacesTheKeyAndKeepsGroupAndScripts) {
    CUser values = Values(m_users.GetUser(u"bob"));
    values.Set(CUser::Name, u"Bobby");
    const CRecordEditor::UserCommit commit = m_editor.CommitUser(u"bob", u"pw", values, kNow);

    EXPECT_EQ(commit.oldName, u"bob");
    EXPECT_EQ(commit.newName, u"Bobby");
    // The group is reported from the stored record in its own spelling, although the values came
    // without one.
    EXPECT_EQ(commit.group, u"op");
    EXPECT_TRUE(commit.existed);
    EXPECT_FALSE(m_users.Exists(u"bob"));
    const CUser stored = m_users.GetUser(u"Bobby");
    EXPECT_EQ(stored.Get(CUser::GroupName), u"op");
    EXPECT_EQ(stored.Get(CUser::LogonScript), u"logon.bas");
    EXPECT_EQ(stored.Get(CUser::LogoffScript), u"logoff.bas");
    EXPECT_EQ(stored.Get(CUser::SynopticStyleSuorce), u"style");
    // The renamed user still goes with its group.
    EXPECT_EQ(Sorted(m_editor.UsersOfGroup(u"OP")), (std::vector<std::u16string>{u"Bobby", u"anna", u"carl"}));
}

TEST_F(RecordEditorTest, GroupRenameCarriesUsersOfEveryLetterCase) {
    CUserGroup values = Group(u"Operators");
    // The new values carry no script, so finding group.bas under the new name shows that it came
    // from the old record.
    values.Set(CUserGroup::LogonScript, u"");
    values.Set(CUserGroup::Description, u"line operators");
    const auto moved = m_editor.CommitGroup(u"Op", values);

    EXPECT_EQ(Sorted(moved), (std::vector<std::u16string>{u"anna", u"bob", u"carl"}));
    for (const char16_t* name : {u"anna", u"bob", u"carl"})
        EXPECT_EQ(m_users.GetUser(name).Get(CUser::GroupName), u"Operators") << Utf16ToUtf8(name);
    EXPECT_EQ(m_users.GetUser(u"dora").Get(CUser::GroupName), u"Maint");
    EXPECT_FALSE(m_groups.Exists(u"Op"));
    EXPECT_EQ(m_groups.GetGroup(u"Operators").Get(CUserGroup::Description), u"line operators");
    EXPECT_EQ(m_groups.GetGroup(u"Operators").Get(CUserGroup::LogonScript), u"group.bas");
}

TEST_F(RecordEditorTest, GroupNameChangedOnlyInLetterCaseMovesNoUser) {
    // Users are matched to their group in any letter case, so none needs a change and bob keeps
    // "op". The group list itself tells "Op" from "OP", so the record must still move to the new
    // key.
    const auto moved = m_editor.CommitGroup(u"Op", Group(u"OP"));
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(m_users.GetUser(u"bob").Get(CUser::GroupName), u"op");
    EXPECT_TRUE(m_groups.Exists(u"OP"));
    EXPECT_FALSE(m_groups.Exists(u"Op"));
}

TEST_F(RecordEditorTest, DeletesAGroupWithItsUsersAndAUserByExactName) {
    // User names differ by letter case: "Anna" and "anna" are two users and "ANNA" is neither.
    // With "Anna" gone again, deleting Op takes its three users and leaves only dora.
    m_users.SetUser(User(u"Anna", u"Maint"));
    EXPECT_FALSE(m_editor.DeleteUser(u"ANNA"));
    EXPECT_TRUE(m_editor.DeleteUser(u"Anna"));
    EXPECT_TRUE(m_users.Exists(u"anna"));

    EXPECT_EQ(Sorted(m_editor.DeleteGroup(u"Op")), (std::vector<std::u16string>{u"anna", u"bob", u"carl"}));
    EXPECT_FALSE(m_groups.Exists(u"Op"));
    EXPECT_EQ(m_users.GetCount(), 1u);
    EXPECT_TRUE(m_users.Exists(u"dora"));
}

// Groups "Op" and "OP" from a file made elsewhere: each user belongs to both. Renaming one takes only
// the users naming it exactly; deleting one leaves every user with the other.
TEST_F(RecordEditorTest, AGroupWithATwinInOtherLettersSharesItsUsers) {
    m_groups.SetGroup(Group(u"OP"));
    // Only carl spells his group "OP" exactly. anna and bob still have Op to belong to, so they
    // stay; without a twin the rename would carry all three.
    EXPECT_EQ(m_editor.CommitGroup(u"OP", Group(u"Line 7")), std::vector<std::u16string>{u"carl"});
    EXPECT_EQ(m_users.GetUser(u"bob").Get(CUser::GroupName), u"op");
    EXPECT_EQ(Sorted(m_editor.UsersOfGroup(u"Op")), (std::vector<std::u16string>{u"anna", u"bob"}));

    m_groups.SetGroup(Group(u"OP"));
    EXPECT_TRUE(m_editor.DeleteGroup(u"Op").empty());
    EXPECT_FALSE(m_groups.Exists(u"Op"));
    EXPECT_EQ(m_users.GetCount(), 4u);
    EXPECT_EQ(Sorted(m_editor.UsersOfGroup(u"OP")), (std::vector<std::u16string>{u"anna", u"bob"}));
}

TEST_F(RecordEditorTest, ChangesMadeElsewhereAreSeen) {
    EXPECT_EQ(m_editor.UsersOfGroup(u"maint").size(), 1u);  // the index is built
    m_users.SetUser(User(u"erik", u"MAINT"));               // a change it did not make
    m_users.DeleteKey(u"dora");
    // Both changes bypassed the editor. An index left as the first call built it would still list
    // dora and miss erik.
    EXPECT_EQ(m_editor.DeleteGroup(u"Maint"), std::vector<std::u16string>{u"erik"});
    EXPECT_FALSE(m_users.Exists(u"erik"));
}

TEST_F(RecordEditorTest, NewRecordsTakeTheFirstFreeNameIgnoringCase) {
    // A name in either spelling takes its number, so the first free user number is 3, and for
    // groups it is 2.
    m_users.SetUser(User(u"Utente00001", u"Op"));
    m_users.SetUser(User(u"utente00002", u"Op"));
    m_groups.SetGroup(Group(u"GRUPPO00001"));

    const auto user = m_editor.AddNewUser(u"Maint", kNow);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Get(CUser::Name), u"Utente00003");
    const auto group = m_editor.AddNewGroup();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Get(CUserGroup::Name), u"Gruppo00002");
    EXPECT_TRUE(m_groups.Exists(u"Gruppo00002"));
    EXPECT_EQ(Sorted(m_editor.UsersOfGroup(u"maint")), (std::vector<std::u16string>{u"Utente00003", u"dora"}));
}

TEST_F(RecordEditorTest, NewRecordDefaults) {
    const CUser user = CRecordEditor::NewUserRecord(u"Utente00001", u"Op", kNow);
    // Level 4294967295 is -1 in 32 bits, the stored form of "Get Group Level". The time is written
    // without padding here, 2026-12-6T9:5:3Z, where a commit at the same moment writes
    // 2026-12-06T09:05:03Z.
    std::vector<std::pair<CUser::Field, std::u16string_view>> expected = {
        {CUser::Name, u"Utente00001"},
        {CUser::GroupName, u"Op"},
        {CUser::ExpDaysPassw, u"0"},
        {CUser::Level, u"4294967295"},
        {CUser::AccessLevel, u"4294967295"},
        {CUser::AccDisabled, u"false"},
        {CUser::CannotBeChanged, u"false"},
        {CUser::EnableAutoLogoff, u"true"},
        {CUser::CannotChangePassword, u"true"},
        {CUser::MustChangePassword, u"false"},
        {CUser::AutoLogoffSecsTimeout, u"60"},
        {CUser::WebClientAutoLoggoff, u"0"},
        {CUser::TimePassword, u"2026-12-6T9:5:3Z"},
    };
    // The loop goes over the fields of the record, not over the list above, so a field missing
    // from the list must be empty. A new field with a default fails here until it is listed.
    for (const auto& info : CUser::Fields()) {
        auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == info.field; });
        EXPECT_EQ(user.Get(info.field), it != expected.end() ? it->second : u"") << Utf16ToUtf8(info.name);
    }

    const CUserGroup group = CRecordEditor::NewGroupRecord(u"Gruppo00001");
    std::vector<std::pair<CUserGroup::Field, std::u16string_view>> groupExpected = {
        {CUserGroup::Name, u"Gruppo00001"},
        {CUserGroup::ExpiringDaysPassword, u"0"},
        {CUserGroup::DefLevel, u"0"},
        {CUserGroup::DefAccLevel, u"0"},
        {CUserGroup::EnableAutoLogoff, u"true"},
        {CUserGroup::AutoLogoffSecsTimeout, u"60"},
        {CUserGroup::WebClientAutoLoggoff, u"0"},
    };
    for (const auto& info : CUserGroup::Fields()) {
        auto it = std::find_if(groupExpected.begin(), groupExpected.end(),
                               [&](const auto& e) { return e.first == info.field; });
        EXPECT_EQ(group.Get(info.field), it != groupExpected.end() ? it->second : u"") << Utf16ToUtf8(info.name);
    }
}

TEST_F(RecordEditorTest, NoNewGroupWhenEveryNumberIsTaken) {
    // The names are in lower case, so they count as taken only because the search ignores case.
    // "%.5d" pads to five digits, as in gruppo00001. The search ends at 99998: gruppo99999 is not
    // in the list, yet it is not offered.
    for (int n = 1; n <= 99998; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "gruppo%.5d", n);
        m_groups.SetGroup(Group(ToU16(name)));
    }
    const size_t count = m_groups.GetCount();
    EXPECT_FALSE(m_editor.FreeGroupName());
    EXPECT_FALSE(m_editor.AddNewGroup());
    EXPECT_EQ(m_groups.GetCount(), count);
}

}  // namespace
}  // namespace editusr
