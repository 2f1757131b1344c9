// The editing form: what it shows of a stored record, and what its commit stores.

#include <gtest/gtest.h>

#include <optional>

#include "platform/Text.h"
#include "usersfile/RecordForm.h"

namespace editusr {
namespace {

const LocalTime kNow{2026, 12, 6, 9, 5, 3};

std::u16string Texts(int id) {
    if (id >= 148 && id <= 156) return u"Level " + DecimalText(id - 148);
    if (id == 157) return u"Administrator";
    if (id == 158) return u"Developer";
    return u"Group level";
}

class RecordFormTest : public ::testing::Test {
protected:
    CUserList m_users;
    CUserGroupList m_groups;
    CRecordEditor m_editor{m_users, m_groups};
};

TEST_F(RecordFormTest, ShowsFlagsAsCheckBoxesAndLevelsAsTheirTextGivesThemBack) {
    CUser stored;
    stored.Set(CUser::Name, u"anna");
    stored.Set(CUser::AccDisabled, u"True");  // only exactly "true" is set
    stored.Set(CUser::MustChangePassword, u"true");
    stored.Set(CUser::Level, u"0042abc");
    stored.Set(CUser::AccessLevel, u"123");
    stored.Set(CUser::Email, u"a@plant");
    CUserForm form;
    form.Show(stored, Texts);
    EXPECT_EQ(form.StoredName(), u"anna");
    EXPECT_EQ(form.Value(CUser::AccDisabled), u"false");
    EXPECT_EQ(form.Value(CUser::CannotBeChanged), u"false");  // empty reads as not set
    EXPECT_EQ(form.Value(CUser::MustChangePassword), u"true");
    EXPECT_EQ(form.Value(CUser::Level), u"42");
    EXPECT_EQ(form.Value(CUser::AccessLevel), u"123");  // as stored: the boxes change only their bits
    EXPECT_EQ(form.Value(CUser::Email), u"a@plant");

    // Every special level comes back as stored; a group's -1 is shown in the user form too.
    for (std::u16string_view level : {u"0", u"8", u"1023", u"1024", u"4294967295"}) {
        CUserGroup group;
        group.Set(CUserGroup::DefLevel, level);
        CGroupForm groupForm;
        groupForm.Show(group, Texts);
        EXPECT_EQ(groupForm.Value(CUserGroup::DefLevel), level);
    }
}

TEST_F(RecordFormTest, CommitStampsTimePasswordOnlyForAChangedPasswordOrName) {
    CUser stored = CRecordEditor::NewUserRecord(u"anna", u"Op", LocalTime{2020, 1, 1, 0, 0, 0});
    stored.Set(CUser::Password, u"old");
    stored.Set(CUser::LogonScript, u"logon.bas");
    m_users.SetUser(stored);

    CUserForm form;
    form.Show(stored, Texts);
    form.Value(CUser::Email) = u"a@plant";
    form.Value(CUser::LogonScript) = u"typed.bas";  // no control: the stored value stays
    form.Commit(m_editor, kNow);
    EXPECT_EQ(m_users.GetUser(u"anna").Get(CUser::TimePassword), u"2020-1-1T0:0:0Z");
    EXPECT_EQ(m_users.GetUser(u"anna").Get(CUser::Email), u"a@plant");
    EXPECT_EQ(m_users.GetUser(u"anna").Get(CUser::LogonScript), u"logon.bas");

    form.Value(CUser::Password) = u"new";
    form.Commit(m_editor, kNow);
    EXPECT_EQ(m_users.GetUser(u"anna").Get(CUser::TimePassword), u"2026-12-06T09:05:03Z");

    // A rename: the form follows the record to its new name.
    form.Value(CUser::Name) = u"Anna";
    const CRecordEditor::UserCommit commit = form.Commit(m_editor, kNow);
    EXPECT_EQ(commit.oldName, u"anna");
    EXPECT_EQ(form.StoredName(), u"Anna");
    EXPECT_FALSE(m_users.Exists(u"anna"));
    EXPECT_EQ(m_users.GetUser(u"Anna").Get(CUser::GroupName), u"Op");
}

TEST_F(RecordFormTest, ANameAnotherRecordCarriesIgnoringCaseIsNotTaken) {
    m_users.SetUser(CRecordEditor::NewUserRecord(u"anna", u"Op", kNow));
    m_users.SetUser(CRecordEditor::NewUserRecord(u"bert", u"Op", kNow));
    CUserForm form;
    form.Show(m_users.GetUser(u"bert"), Texts);
    form.Value(CUser::Name) = u"ANNA";
    form.Value(CUser::Email) = u"b@plant";
    form.Commit(m_editor, kNow);
    EXPECT_EQ(m_users.GetUser(u"bert").Get(CUser::Email), u"b@plant");
    EXPECT_TRUE(m_users.Exists(u"anna"));
    EXPECT_FALSE(m_users.Exists(u"ANNA"));

    m_groups.SetGroup(CRecordEditor::NewGroupRecord(u"Op"));
    m_groups.SetGroup(CRecordEditor::NewGroupRecord(u"Maint"));
    CGroupForm group;
    group.Show(m_groups.GetGroup(u"Maint"), Texts);
    group.Value(CUserGroup::Name) = u"op";
    EXPECT_TRUE(group.Commit(m_editor).empty());
    EXPECT_TRUE(m_groups.Exists(u"Maint"));
    EXPECT_EQ(m_users.GetUser(u"anna").Get(CUser::GroupName), u"Op");
}

TEST_F(RecordFormTest, NewRecordsShowTheirStoredValues) {
    const std::optional<CUser> added = m_editor.AddNewUser(u"Op", kNow);
    ASSERT_TRUE(added);
    CUserForm user;
    user.Show(*added, Texts);
    EXPECT_EQ(user.StoredName(), u"Utente00001");
    const CUser stored = m_users.GetUser(u"Utente00001");
    for (const auto& info : CUser::Fields()) EXPECT_EQ(user.Value(info.field), stored.Get(info.field));

    // Committed untouched, the new user stays as stored; typed a name, it is stored under it with the time.
    user.Commit(m_editor, kNow);
    EXPECT_EQ(m_users.GetUser(u"Utente00001").Get(CUser::TimePassword), u"2026-12-6T9:5:3Z");
    user.Value(CUser::Name) = u"carl";
    user.Commit(m_editor, kNow);
    EXPECT_EQ(m_users.GetUser(u"carl").Get(CUser::TimePassword), u"2026-12-06T09:05:03Z");

    // A form showing nothing holds the new-record values, without a time.
    const CUser values = CUserForm::NewValues();
    for (const auto& info : CUser::Fields())
        EXPECT_EQ(values.Get(info.field), info.kind == FieldKind::Time ? u"" : info.newValue);

    const std::optional<CUserGroup> addedGroup = m_editor.AddNewGroup();
    ASSERT_TRUE(addedGroup);
    CGroupForm group;
    group.Show(*addedGroup, Texts);
    EXPECT_EQ(group.StoredName(), u"Gruppo00001");
    EXPECT_EQ(group.Value(CUserGroup::DefLevel), u"0");
}

}  // namespace
}  // namespace editusr
