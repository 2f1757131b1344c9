/*
 * Runs the rule checks over small user lists and compares the violations they return. The checks
 * take the list and the rules as arguments and hand back what they found, in a fixed order that
 * the tests rely on. CUserRules holds the description check, the minimum name length and the
 * minimum password length; left at its defaults it switches everything off.
 */
#include <gtest/gtest.h>

#include "usersfile/UserRules.h"

namespace editusr {
namespace {

// Everyone goes into the group Op, so a violation's group can be compared with one fixed text.
CUser MakeUser(const std::u16string& name, const std::u16string& description, const std::u16string& password) {
    CUser user;
    user.SetName(name);
    user.SetGroupName(u"Op");
    user.SetDescription(description);
    user.SetPassword(password);
    return user;
}

TEST(UserRules, DuplicateDescriptionsNameTheLaterUser) {
    CUserList users;
    users.SetUser(MakeUser(u"a", u"", u""));
    users.SetUser(MakeUser(u"b", u"Shift", u""));
    users.SetUser(MakeUser(u"c", u"", u""));
    users.SetUser(MakeUser(u"d", u"shift", u""));  // descriptions are compared exactly here
    EXPECT_TRUE(FindDuplicateDescriptions(users, CUserRules{}).empty()) << "only with description checks";
    // An empty description counts as one, so a and c share it and c, the later, is named. "Shift"
    // and "shift" differ in case and pass.
    auto found = FindDuplicateDescriptions(users, CUserRules{true, 0, 0});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_userName, u"c");
    EXPECT_EQ(found[0].m_rule, UserRule::DuplicateDescription);
}

TEST(UserRules, ProjectDescriptionsMatchIgnoringCaseOncePerListedText) {
    CUserList users;
    users.SetUser(MakeUser(u"a", u"Shift", u""));
    users.SetUser(MakeUser(u"b", u"", u""));
    users.SetUser(MakeUser(u"c", u"\u00c4rger", u""));
    users.SetUser(MakeUser(u"d", u"Other", u""));
    users.SetUser(MakeUser(u"e", u"STRASSE", u""));
    CDescriptionList list;
    EXPECT_TRUE(FindProjectDescriptions(users, list).empty());
    // Listed texts are kept apart by exact spelling, so of the five only the second "shift" drops
    // out; case is ignored later, when users are matched.
    for (const char16_t* d : {u"SHIFT", u"shift", u"shift", u"\u00e4RGER", u"Stra\u00dfe"}) list.Add(d);
    EXPECT_EQ(list.GetCount(), 4u) << "the same text twice is listed once";
    const auto found = FindProjectDescriptions(users, list);
    std::vector<std::u16string> named;
    for (const CRuleViolation& v : found) {
        EXPECT_EQ(v.m_rule, UserRule::DescriptionInProject);
        EXPECT_EQ(v.m_groupName, u"Op");
        named.push_back(v.m_userName);
    }
    // "Shift" equals two listed texts, so it is named twice; "ß" folds to "ss".
    EXPECT_EQ(named, (std::vector<std::u16string>{u"a", u"a", u"c", u"e"}));
}

TEST(UserRules, LengthRulesInTheirOrder) {
    CUserList users;
    users.SetUser(MakeUser(u"ab", u"Long enough", u"abc"));
    users.SetUser(MakeUser(u"carl", u"Op", u""));
    users.SetUser(MakeUser(u"", u"", u"x"));

    EXPECT_TRUE(FindLengthViolations(users, CUserRules{}).empty()) << "no rule switched on: nothing to check";

    // The name "ab" has 2 of 3 characters and "abc" 3 of 4. The user carl passes: his name is long
    // enough, and an empty password is not reported.
    auto found = FindLengthViolations(users, CUserRules{false, 3, 4});
    struct Expected {
        UserRule rule;
        std::u16string user;
        int32_t minimum;
    };
    // Violations come user by user, name before password. The nameless user leads although it was
    // added last.
    const std::vector<Expected> expected = {
        {UserRule::NameLength, u"", 3},
        {UserRule::PasswordLength, u"", 4},
        {UserRule::NameLength, u"ab", 3},
        {UserRule::PasswordLength, u"ab", 4},
    };
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found[i].m_rule, expected[i].rule) << i;
        EXPECT_EQ(found[i].m_userName, expected[i].user) << i;
        EXPECT_EQ(found[i].m_minimum, expected[i].minimum) << i;
        EXPECT_EQ(found[i].m_groupName, u"Op");
    }

    // With -e alone: an empty description and an empty name fail, with the minimum written as 1.
    found = FindLengthViolations(users, CUserRules{true, 0, 0});
    // Both belong to the nameless user. For carl the two characters of "Op" are enough, and
    // passwords go unchecked at minimum 0.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].m_rule, UserRule::DescriptionLength);
    EXPECT_EQ(found[1].m_rule, UserRule::NameLength);
    EXPECT_EQ(found[1].m_minimum, 1);
}

}  // namespace
}  // namespace editusr
