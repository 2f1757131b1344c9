/*
 * Checks the user and group records through their field tables and their named accessors:
 * defaults, copies, moves, single changes and bulk assignment. Most loops run over Fields(), so
 * they follow the table, while the last test pins field counts and the ends of the attribute order
 * as fixed numbers.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string_view>

#include "model/User.h"
#include "model/UserGroup.h"

namespace editusr {
namespace {

TEST(Records, DefaultRecordsAreEmptyAndCopiesCarryEveryField) {
    CUser user;
    for (const auto& info : CUser::Fields()) EXPECT_TRUE(user.Get(info.field).empty()) << "user field " << info.field;
    CUserGroup group;
    for (const auto& info : CUserGroup::Fields()) EXPECT_TRUE(group.Get(info.field).empty());

    // Each value is built from its field's own name, so a getter tied to the wrong field would
    // return another field's text.
    for (const auto& info : CUser::Fields()) user.Set(info.field, std::u16string(info.name) + u"-value");
    CUser copy = user;
    EXPECT_EQ(copy.GetGroupName(), u"GroupName-value");
    EXPECT_EQ(copy.GetSynopticStyleSuorce(), u"SynopticStyleSuorce-value");
    for (const auto& info : CUser::Fields()) EXPECT_EQ(copy.Get(info.field), user.Get(info.field));

    // The change comes after the copy, so user must still hold Level-value.
    copy.SetLevel(u"4294967295");
    EXPECT_EQ(copy.GetLevel(), u"4294967295");
    EXPECT_EQ(user.GetLevel(), u"Level-value");
}

// The values share one packed text: a change of one field must leave every other as it was,
// whatever the lengths, and a value may come from the record itself.
TEST(Records, ChangingOneFieldKeepsTheOthers) {
    CUser user;
    for (const auto& info : CUser::Fields()) user.Set(info.field, info.name);
    // An empty value shrinks the packed text and the long one makes it grow, so the values stored
    // behind it must move either way.
    for (const std::u16string_view value : {u"", u"x", u"a value far longer than any field name in the table"}) {
        for (const auto& info : CUser::Fields()) {
            // Starting from a fresh copy keeps earlier changes out: every other field is expected
            // to equal its own name.
            CUser changed = user;
            changed.Set(info.field, value);
            for (const auto& other : CUser::Fields())
                EXPECT_EQ(changed.Get(other.field), other.field == info.field ? value : other.name);
        }
    }
    // The argument points into the text that Set rearranges. Description shrinks from 11
    // characters to 4, then Name grows from 4 to 19.
    user.Set(CUser::Description, user.Get(CUser::Name));  // a view of the record's own text
    user.Set(CUser::Name, user.Get(CUser::SynopticStyleSuorce));
    EXPECT_EQ(user.GetDescription(), u"Name");
    EXPECT_EQ(user.GetName(), u"SynopticStyleSuorce");

    // Assign replaces the whole record: entries left as empty views clear their fields, so the
    // earlier Description does not survive.
    std::array<std::u16string_view, CUserGroup::FieldCount> values{};
    values[CUserGroup::Name] = u"Operators";
    values[CUserGroup::Language] = u"ITA";
    CUserGroup group;
    group.SetDescription(u"replaced");
    group.Assign(values);
    EXPECT_EQ(group.GetName(), u"Operators");
    EXPECT_EQ(group.GetLanguage(), u"ITA");
    EXPECT_EQ(group.GetDescription(), u"");
}

// The readers hand a record over and then read the next one into it.
TEST(Records, AMovedFromRecordIsEmptyAndReusable) {
    CUser user;
    user.SetName(u"Giulia");
    user.SetLevel(u"4294967295");
    // Being empty after a move is the record's own promise; the standard library leaves a
    // moved-from string's content unspecified.
    CUser taken = std::move(user);
    EXPECT_EQ(taken.GetName(), u"Giulia");
    for (const auto& info : CUser::Fields())
        EXPECT_TRUE(user.Get(info.field).empty());  // NOLINT(bugprone-use-after-move)
    user.SetLevel(u"3");
    EXPECT_EQ(user.GetLevel(), u"3");
    EXPECT_EQ(taken.GetLevel(), u"4294967295");
}

TEST(Records, FieldTablesNameEveryAttributeOnce) {
    EXPECT_EQ(CUser::FieldCount, 31u);
    EXPECT_EQ(CUserGroup::FieldCount, 12u);

    // The attribute order holds each attribute field exactly once; Name and GroupName are not attributes.
    std::set<CUser::Field> userAttributes(CUser::AttributeOrder().begin(), CUser::AttributeOrder().end());
    // 31 fields less Name and GroupName leave 29.
    EXPECT_EQ(userAttributes.size(), 29u);
    EXPECT_FALSE(userAttributes.count(CUser::Name));
    EXPECT_FALSE(userAttributes.count(CUser::GroupName));
    // A field's value is also its index in Fields().
    for (CUser::Field field : userAttributes) EXPECT_EQ(CUser::Fields()[field].attribute, CUser::Fields()[field].name);

    std::set<CUserGroup::Field> groupAttributes(CUserGroup::AttributeOrder().begin(),
                                                CUserGroup::AttributeOrder().end());
    EXPECT_EQ(groupAttributes.size(), 11u);
    EXPECT_FALSE(groupAttributes.count(CUserGroup::Name));
    EXPECT_EQ(CUserGroup::Fields()[CUserGroup::ExpiringDaysPassword].attribute, u"ExpiringDaysPassword");
    EXPECT_EQ(CUser::Fields()[CUser::ExpDaysPassw].attribute, u"ExpDaysPassw");
    EXPECT_EQ(CUser::AttributeOrder().front(), CUser::Password);
    EXPECT_EQ(CUser::AttributeOrder().back(), CUser::WebClientAutoLoggoff);
}

}  // namespace
}  // namespace editusr
