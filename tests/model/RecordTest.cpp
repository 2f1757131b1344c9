#include <gtest/gtest.h>

#include <set>

#include "model/User.h"
#include "model/UserGroup.h"

namespace editusr {
namespace {

TEST(Records, DefaultRecordsAreEmptyAndCopiesCarryEveryField) {
    CUser user;
    for (const auto& info : CUser::Fields()) EXPECT_TRUE(user.Get(info.field).empty()) << "user field " << info.field;
    CUserGroup group;
    for (const auto& info : CUserGroup::Fields()) EXPECT_TRUE(group.Get(info.field).empty());

    for (const auto& info : CUser::Fields()) user.Set(info.field, std::u16string(info.name) + u"-value");
    CUser copy = user;
    EXPECT_EQ(copy.GetGroupName(), u"GroupName-value");
    EXPECT_EQ(copy.GetSynopticStyleSuorce(), u"SynopticStyleSuorce-value");
    for (const auto& info : CUser::Fields()) EXPECT_EQ(copy.Get(info.field), user.Get(info.field));

    copy.SetLevel(u"4294967295");
    EXPECT_EQ(copy.GetLevel(), u"4294967295");
    EXPECT_EQ(user.GetLevel(), u"Level-value");
}

TEST(Records, FieldTablesNameEveryAttributeOnce) {
    EXPECT_EQ(CUser::FieldCount, 31u);
    EXPECT_EQ(CUserGroup::FieldCount, 12u);

    // The attribute order holds each attribute field exactly once; Name and GroupName are not attributes.
    std::set<CUser::Field> userAttributes(CUser::AttributeOrder().begin(), CUser::AttributeOrder().end());
    EXPECT_EQ(userAttributes.size(), 29u);
    EXPECT_FALSE(userAttributes.count(CUser::Name));
    EXPECT_FALSE(userAttributes.count(CUser::GroupName));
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
