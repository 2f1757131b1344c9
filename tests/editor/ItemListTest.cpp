// The item list kept in step edit by edit: after any sequence of adds, removes and renames of users and
// groups, among them groups whose names differ only in letter case, the rows equal those of a list built
// afresh from the collections, and the list tells the record of each row from its index.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "editor/ItemList.h"
#include "gui/QtText.h"
#include "platform/Text.h"

namespace editusr {

void PrintTo(const RowRecord& record, std::ostream* out) {
    *out << (record.kind == RowKind::Group ? "group " : "user ") << Utf16ToUtf8(record.name) << " of "
         << Utf16ToUtf8(record.group);
}

namespace {

void Apply(std::vector<QString>& rows, const std::vector<RowEdit>& edits) {
    for (const RowEdit& edit : edits) {
        ASSERT_LE(edit.row + edit.removed, static_cast<int>(rows.size()));
        rows.erase(rows.begin() + edit.row, rows.begin() + edit.row + edit.removed);
        rows.insert(rows.begin() + edit.row, edit.inserted.begin(), edit.inserted.end());
    }
}

// The records the rows show: the kind and the name from the text of each row, the group from the nearest
// group row at or above it.
std::vector<RowRecord> RecordsShown(const std::vector<QString>& rows) {
    std::vector<RowRecord> records;
    std::u16string group;
    for (const QString& row : rows) {
        const std::u16string text = FromQString(row);
        if (text.starts_with(kGroupRowPrefix)) {
            group = text.substr(std::size(kGroupRowPrefix) - 1);
            records.push_back(RowRecord{RowKind::Group, group, group});
        } else {
            records.push_back(RowRecord{RowKind::User, text.substr(std::size(kUserRowPrefix) - 1), group});
        }
    }
    return records;
}

// RecordAt of every row; a row without a record ends the list there.
std::vector<RowRecord> RecordsOfIndex(const CItemList& list, size_t rowCount) {
    std::vector<RowRecord> records;
    for (size_t row = 0; row < rowCount; ++row) {
        const std::optional<RowRecord> record = list.RecordAt(static_cast<int>(row));
        if (!record) break;
        records.push_back(*record);
    }
    return records;
}

// Each row's record leads back to the row: GroupRow of a group's name, UserRow of a user's name and group.
void ExpectRecordsLeadBack(const CItemList& list, size_t rowCount) {
    for (size_t row = 0; row < rowCount; ++row) {
        const std::optional<RowRecord> record = list.RecordAt(static_cast<int>(row));
        ASSERT_TRUE(record) << "row " << row;
        const int back =
            record->kind == RowKind::Group ? list.GroupRow(record->name) : list.UserRow(record->name, record->group);
        ASSERT_EQ(back, static_cast<int>(row)) << Utf16ToUtf8(record->name);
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
        ASSERT_EQ(RecordsOfIndex(list, rows.size()), RecordsShown(rows)) << "step " << step;
        ASSERT_FALSE(list.RecordAt(static_cast<int>(rows.size())).has_value()) << "step " << step;
        ASSERT_NO_FATAL_FAILURE(ExpectRecordsLeadBack(list, rows.size())) << "step " << step;
    }
}

// Searches typed between edits, as the window runs them: the edits follow the rows in place (a user added
// gets a row only when the search lists it; a change of other fields leaves the rows as they are), and each
// search then shows the rows a list built afresh under it shows, whether its text adds to the one before
// (looking only at the users listed and those changed since) or not.
TEST(ItemList, SearchesAfterEditsShowTheRowsOfAFreshBuild) {
    const std::u16string groupNames[] = {u"Op", u"OP", u"Maint", u"Zeta", u""};
    const std::u16string userNames[] = {u"anna", u"Anna", u"bob", u"carl", u"a+b", u"Zed", u"eve", u"STRASSE"};
    const std::u16string descriptions[] = {u"", u"Shift A", u"night shift", u"Straße", u"bob's"};
    const char16_t letters[] = u"abnst+ßz";
    CUserGroupList groups;
    CUserList users;
    for (const std::u16string& name : groupNames) {
        CUserGroup record;
        record.Set(CUserGroup::Name, name);
        groups.SetGroup(record);
    }
    CItemList list;
    std::vector<QString> rows = list.Build(groups, users);
    std::mt19937 random(11);
    auto pick = [&](const auto& names) { return names[random() % std::size(names)]; };
    std::u16string text;
    StatusFilter status = StatusFilter::All;
    std::u16string kept;
    int narrowed = 0;

    for (int step = 0; step < 4000; ++step) {
        const std::u16string user = pick(userNames);
        switch (random() % 8) {
            case 0:
            case 1: {  // a user added, or moved to another group (its row follows only when listed)
                const std::u16string group = pick(groupNames);
                if (users.Exists(user)) {
                    const std::u16string old(users.GetUser(user).Get(CUser::GroupName));
                    users.DeleteKey(user);
                    Apply(rows, list.UserRemoved(user, old));
                }
                CUser record;
                record.Set(CUser::Name, user);
                record.Set(CUser::GroupName, group);
                record.Set(CUser::Description, pick(descriptions));
                users.SetUser(record);
                Apply(rows, list.UserAdded(user, group));
                break;
            }
            case 2:  // a user removed
                if (!users.Exists(user)) break;
                Apply(rows, list.UserRemoved(user, users.GetUser(user).Get(CUser::GroupName)));
                users.DeleteKey(user);
                break;
            case 3: {  // a user's description or lock changed: no row edit
                if (!users.Exists(user)) break;
                CUser record = users.GetUser(user);
                record.Set(CUser::Description, pick(descriptions));
                record.Set(CUser::CannotBeChanged, random() % 2 ? u"true" : u"false");
                users.SetUser(record);
                break;
            }
            case 4:  // the record shown changes
                kept = random() % 3 == 0 ? std::u16string() : user;
                list.KeepListed(kept);
                break;
            default: {  // a keystroke: mostly one letter more, else one less, a new text, or the status
                const unsigned what = random() % 10;
                if (what < 6) {
                    text += letters[random() % (std::size(letters) - 1)];
                } else if (what < 8) {
                    if (!text.empty()) text.pop_back();
                } else if (what < 9) {
                    text.clear();
                } else {
                    status = status == StatusFilter::All ? StatusFilter::Locked : StatusFilter::All;
                }
                std::optional<CUserQuery> query;
                if (!text.empty() || status != StatusFilter::All) {
                    query.emplace();
                    query->text = text;
                    query->status = status;
                }
                if (std::optional<std::vector<QString>> made = list.Refilter(query)) rows = std::move(*made);
                if (what < 6) ++narrowed;

                CItemList fresh;
                fresh.SetFilter(query);
                fresh.KeepListed(kept);
                ASSERT_EQ(rows, fresh.Build(groups, users))
                    << "step " << step << " text " << Utf16ToUtf8(text) << " kept " << Utf16ToUtf8(kept);
                break;
            }
        }
        ASSERT_EQ(RecordsOfIndex(list, rows.size()), RecordsShown(rows)) << "step " << step;
        ASSERT_NO_FATAL_FAILURE(ExpectRecordsLeadBack(list, rows.size())) << "step " << step;
    }
    EXPECT_GT(narrowed, 500);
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

    // The record of each row: a user under each group of its group's name, with that group row's name.
    struct Case {
        int row;
        std::optional<RowRecord> record;
    };
    for (const Case& c :
         {Case{0, RowRecord{RowKind::Group, u"Maint", u"Maint"}}, Case{1, RowRecord{RowKind::Group, u"OP", u"OP"}},
          Case{2, RowRecord{RowKind::User, u"anna", u"OP"}}, Case{3, RowRecord{RowKind::User, u"bob", u"OP"}},
          Case{4, RowRecord{RowKind::Group, u"Op", u"Op"}}, Case{6, RowRecord{RowKind::User, u"bob", u"Op"}},
          Case{7, std::nullopt}, Case{-1, std::nullopt}}) {
        EXPECT_EQ(list.RecordAt(c.row), c.record) << "row " << c.row;
    }
}

}  // namespace
}  // namespace editusr
