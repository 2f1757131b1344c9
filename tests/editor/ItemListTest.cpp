// The item list kept in step edit by edit: after any sequence of adds, removes and renames of users and
// groups, among them groups whose names differ only in letter case, the rows equal those of a list built
// afresh from the collections.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/ItemList.h"
#include "gui/QtText.h"
#include "platform/Text.h"

namespace editusr {
namespace {

void Apply(std::vector<QString>& rows, const std::vector<RowEdit>& edits) {
    for (const RowEdit& edit : edits) {
        ASSERT_LE(edit.row + edit.removed, static_cast<int>(rows.size()));
        rows.erase(rows.begin() + edit.row, rows.begin() + edit.row + edit.removed);
        rows.insert(rows.begin() + edit.row, edit.inserted.begin(), edit.inserted.end());
    }
}

TEST(ItemList, EditsKeepTheRowsOfAFreshBuild) {
    const std::u16string groupNames[] = {u"Op", u"OP", u"op", u"Maint", u"Zeta", u""};
    const std::u16string userNames[] = {u"anna", u"Anna", u"bob", u"carl", u"a+b", u"Zed", u"zed", u"eve"};
    CUserGroupList groups;
    CUserList users;
    CItemList list;
    std::vector<QString> rows = list.Build(groups, users);
    std::mt19937 random(7);
    auto pick = [&](const auto& names) { return names[random() % std::size(names)]; };

    for (int step = 0; step < 3000; ++step) {
        const std::u16string group = pick(groupNames);
        const std::u16string user = pick(userNames);
        switch (random() % 5) {
            case 0: {  // a group added
                if (groups.Exists(group)) break;
                CUserGroup record;
                record.Set(CUserGroup::Name, group);
                groups.SetGroup(record);
                Apply(rows, list.GroupAdded(group));
                break;
            }
            case 1:  // a group removed, its users staying
                if (!groups.Exists(group)) break;
                groups.DeleteKey(group);
                Apply(rows, list.GroupRemoved(group));
                break;
            case 2: {  // a group removed with every user of its name in any letter case
                std::vector<std::u16string> members;
                users.ForEach([&](std::u16string_view name, const CUser& u) {
                    if (FoldCase(u.Get(CUser::GroupName)) == FoldCase(group)) members.emplace_back(name);
                });
                for (const auto& name : members) users.DeleteKey(name);
                groups.DeleteKey(group);
                Apply(rows, list.GroupRemovedWithUsers(group));
                break;
            }
            case 3: {  // a user added, or moved to another group
                if (users.Exists(user)) {
                    const std::u16string old(users.GetUser(user).Get(CUser::GroupName));
                    users.DeleteKey(user);
                    Apply(rows, list.UserRemoved(user, old));
                }
                CUser record;
                record.Set(CUser::Name, user);
                record.Set(CUser::GroupName, group);
                users.SetUser(record);
                Apply(rows, list.UserAdded(user, group));
                break;
            }
            case 4:  // a user removed
                if (!users.Exists(user)) break;
                Apply(rows, list.UserRemoved(user, users.GetUser(user).Get(CUser::GroupName)));
                users.DeleteKey(user);
                break;
        }
        ASSERT_EQ(rows, ItemListRows(groups, users)) << "step " << step;
    }
}

TEST(ItemList, RowsOfGroupsAndUsers) {
    CUserGroupList groups;
    CUserList users;
    for (const char16_t* name : {u"Op", u"OP", u"Maint"}) {
        CUserGroup group;
        group.Set(CUserGroup::Name, name);
        groups.SetGroup(group);
    }
    for (const char16_t* name : {u"anna", u"bob"}) {
        CUser user;
        user.Set(CUser::Name, name);
        user.Set(CUser::GroupName, u"op");
        users.SetUser(user);
    }
    CItemList list;
    const std::vector<QString> rows = list.Build(groups, users);
    // Maint; then OP before Op (same letters, exact order), each followed by both users.
    EXPECT_EQ(rows.size(), 7u);
    EXPECT_EQ(list.GroupRow(u"Maint"), 0);
    EXPECT_EQ(list.GroupRow(u"OP"), 1);
    EXPECT_EQ(list.GroupRow(u"Op"), 4);
    EXPECT_EQ(list.GroupRow(u"op"), -1);
    EXPECT_EQ(list.UserRow(u"bob", u"Op"), 6);
    EXPECT_EQ(list.UserRow(u"bob", u"OP"), 3);
    EXPECT_EQ(list.UserRow(u"carl", u"Op"), -1);
    EXPECT_EQ(rows[6], QStringLiteral("       bob"));
}

}  // namespace
}  // namespace editusr
