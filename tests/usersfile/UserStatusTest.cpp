// The status rules (one table shared with the window's and rtusers' tests), the search over the users and
// the changes made to many users at once as one step of the history.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/Text.h"
#include "support/UserStatusCases.h"
#include "usersfile/BulkChange.h"
#include "usersfile/EditHistory.h"
#include "usersfile/RecordEditor.h"
#include "usersfile/UserFilter.h"
#include "usersfile/UserStatus.h"

namespace editusr {
namespace {

using namespace status_cases;

std::string StatesText(UserStates states) {
    std::string text;
    for (UserState state : kAllStates)
        if (states & state) text += (text.empty() ? "" : ",") + std::string(StateName(state));
    return text.empty() ? "-" : text;
}

TEST(UserStatus, TheTableOfCases) {
    for (const StatusCase& c : kStatusCases) {
        const CUser user = UserOfCase(c, u"someone");
        EXPECT_EQ(StatesText(StatesOf(user, c.now, c.expiringDays)), StatesText(c.states)) << c.what;
    }
}

TEST(UserStatus, PasswordTimesAreReadPaddedOrNot) {
    for (std::u16string_view text : {u"2026-1-5T7:3:9Z", u"2026-01-05T07:03:09Z", u"2026-1-05T07:3:09Z"}) {
        const std::optional<LocalTime> time = ReadPasswordTime(text);
        ASSERT_TRUE(time) << Utf16ToUtf8(text);
        EXPECT_EQ(time->year, 2026);
        EXPECT_EQ(time->month, 1);
        EXPECT_EQ(time->day, 5);
        EXPECT_EQ(time->hour, 7);
        EXPECT_EQ(time->minute, 3);
        EXPECT_EQ(time->second, 9);
    }
    // What the editor writes reads back as the time it wrote.
    const LocalTime now{2024, 2, 29, 23, 59, 59};
    for (const std::u16string& stamp : {CRecordEditor::PasswordTimeStamp(now), CRecordEditor::NewUserTimeStamp(now)}) {
        const std::optional<LocalTime> time = ReadPasswordTime(stamp);
        ASSERT_TRUE(time);
        EXPECT_EQ(SecondsOf(*time), SecondsOf(now));
    }
    // Seconds count calendar days: 1 March follows 29 February in a leap year, 28 February otherwise.
    EXPECT_EQ(SecondsOf({2024, 3, 1, 0, 0, 0}) - SecondsOf({2024, 2, 28, 0, 0, 0}), 2 * 86400);
    EXPECT_EQ(SecondsOf({2023, 3, 1, 0, 0, 0}) - SecondsOf({2023, 2, 28, 0, 0, 0}), 86400);
    EXPECT_EQ(SecondsOf({2001, 1, 1, 0, 0, 0}) - SecondsOf({2000, 1, 1, 0, 0, 0}), 366 * 86400);
    EXPECT_EQ(SecondsOf({1901, 1, 1, 0, 0, 0}) - SecondsOf({1900, 1, 1, 0, 0, 0}), 365 * 86400);
    EXPECT_EQ(SecondsOf({1, 1, 1, 0, 0, 1}), 1);
    // And back, over leap days and the ends of months and years.
    for (const LocalTime& t :
         {LocalTime{2024, 2, 29, 23, 59, 59}, LocalTime{2024, 3, 1, 0, 0, 0}, LocalTime{2023, 2, 28, 12, 0, 0},
          LocalTime{2000, 2, 29, 1, 2, 3}, LocalTime{1900, 3, 1, 0, 0, 0}, LocalTime{2026, 12, 31, 23, 59, 59},
          LocalTime{1, 1, 1, 0, 0, 0}, LocalTime{9999, 12, 31, 23, 59, 59}}) {
        const LocalTime back = TimeOfSeconds(SecondsOf(t));
        EXPECT_EQ(CRecordEditor::PasswordTimeStamp(back), CRecordEditor::PasswordTimeStamp(t));
    }
    // The expiry rtusers shows: the time set plus the days.
    CUser user;
    user.Set(CUser::ExpDaysPassw, u"1");
    user.Set(CUser::TimePassword, u"2024-2-28T9:5:7Z");
    ASSERT_TRUE(PasswordExpiry(user));
    EXPECT_EQ(CRecordEditor::PasswordTimeStamp(*PasswordExpiry(user)), u"2024-02-29T09:05:07Z");
    user.Set(CUser::ExpDaysPassw, u"0");
    EXPECT_FALSE(PasswordExpiry(user));
}

// ----- The search.

CUser Person(std::u16string_view name, std::u16string_view group, std::u16string_view description,
             std::u16string_view email) {
    CUser user;
    user.Set(CUser::Name, name);
    user.Set(CUser::GroupName, group);
    user.Set(CUser::Description, description);
    user.Set(CUser::Email, email);
    user.Set(CUser::ExpDaysPassw, u"0");
    return user;
}

class Search : public ::testing::Test {
protected:
    void SetUp() override {
        m_users.SetUser(Person(u"Anna", u"Operators", u"Anna Rossi", u"anna@plant.example"));
        m_users.SetUser(Person(u"Bob", u"Maintenance", u"Bob Bianchi", u"BOB@PLANT.EXAMPLE"));
        m_users.SetUser(Person(u"Jürgen", u"Wartung", u"Schichtleiter Straße", u""));
        m_users.SetUser(Person(u"Σίσυφος", u"ΟΜΆΔΑ", u"", u"sisyphus@example"));
        CUser locked = Person(u"Carla", u"Operators", u"", u"");
        locked.Set(CUser::CannotBeChanged, u"true");
        m_users.SetUser(locked);
    }
    std::string Found(std::u16string_view text, StatusFilter status = StatusFilter::All) const {
        CUserQuery query;
        query.text = text;
        query.status = status;
        query.now = kStatusNow;
        std::string names;
        for (const std::u16string& name : MatchingUsers(m_users, query))
            names += (names.empty() ? "" : " ") + Utf16ToUtf8(name);
        // The users' digests give the same answer.
        std::string digested;
        const CUserMatcher matcher(query);
        m_users.ForEachFolded([&](std::u16string_view folded, std::u16string_view name, const CUser& user) {
            if (matcher.Matches(CUserMatcher::DigestOf(user, folded)))
                digested += (digested.empty() ? "" : " ") + Utf16ToUtf8(name);
        });
        EXPECT_EQ(digested, names) << Utf16ToUtf8(text);
        return names;
    }
    CUserList m_users;
};

TEST_F(Search, TextInNameDescriptionEmailOrGroupIgnoringCase) {
    struct Case {
        std::u16string_view text;
        const char* found;
    } cases[] = {
        {u"", "Anna Bob Carla Jürgen Σίσυφος"},
        {u"ANN", "Anna"},              // name (and description)
        {u"bianchi", "Bob"},           // description
        {u"plant.EX", "Anna Bob"},     // e-mail, in either case
        {u"operators", "Anna Carla"},  // group
        {u"JÜRG", "Jürgen"},           // not ASCII: folded
        {u"STRASSE", "Jürgen"},        // full folding: ß is ss
        {u"σίσυφοσ", "Σίσυφος"},       // final sigma
        {u"ομάδα", "Σίσυφος"},         // group not in ASCII
        {u"SISYPHUS", "Σίσυφος"},      // ASCII text of a user with a name that is not
        {u"nobody", ""},
        {u"anna rossi x", ""},  // longer than every field
    };
    for (const Case& c : cases) EXPECT_EQ(Found(c.text), c.found) << Utf16ToUtf8(c.text);
}

TEST(SearchText, FoundAtEveryPlaceAndThroughTheFullFolding) {
    struct Case {
        std::u16string_view text, typed;
        bool found;
    } cases[] = {
        {u"abcdefghij", u"A", true},       {u"abcdefghij", u"J", true},        {u"abcdefghij", u"HIJ", true},
        {u"abcdefghij", u"defg", true},    {u"abcdefghij", u"ijk", false},     {u"abc", u"ABC", true},
        {u"ab", u"abc", false},            {u"", u"a", false},                 {u"abc", u"", true},
        {u"a@b`c", u"`", true},            {u"a@b`c", u"@B", true},            {u"A@B", u"`b", false},
        {u"xxxxAxxxxB", u"ab", false},     {u"xxxxxxxAB", u"ab", true},        {u"Straße", u"STRASSE", true},
        {u"Straße", u"ss", true},     {u"Ärger im Büro", u"BÜRO", true},  {u"Office Ölwerk", u"office", true},
        {u"ÖÖÖÖ", u"öö", true},            {u"Temp K", u"k", true},     {u"𝐀x", u"X", true},
        {u"𐐀 Deseret", u"𐐨", true},
        // The unit after the first typed one, one off from it: "`" is "a" with its lowest bit clear.
        {u"a`bxyzuv", u"ab", false},       {u"xa`bxyzu", u"ab", false},       {u"a`b", u"ab", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUserMatcher::ContainsFolded(c.text, FoldCase(c.typed)), c.found)
            << Utf16ToUtf8(c.text) << " / " << Utf16ToUtf8(c.typed);
        // The search of a digest: both texts folded beforehand.
        EXPECT_EQ(CUserMatcher::ContainsUnits(FoldCase(c.text), FoldCase(c.typed)), c.found)
            << Utf16ToUtf8(c.text) << " / " << Utf16ToUtf8(c.typed);
    }
}

TEST_F(Search, StatusFilterWithAndWithoutText) {
    EXPECT_EQ(Found(u"", StatusFilter::Locked), "Carla");
    EXPECT_EQ(Found(u"oper", StatusFilter::Locked), "Carla");
    EXPECT_EQ(Found(u"anna", StatusFilter::Locked), "");
    EXPECT_EQ(Found(u"", StatusFilter::Expired), "");
    // The filter reads each user as StatesOf does: every table case is found by the filter of its states.
    const std::pair<StatusFilter, UserState> filters[] = {
        {StatusFilter::Locked, kStateLocked},         {StatusFilter::Disabled, kStateDisabled},
        {StatusFilter::Expired, kStateExpired},       {StatusFilter::Expiring, kStateExpiring},
        {StatusFilter::MustChange, kStateMustChange}, {StatusFilter::Unknown, kStateUnknown}};
    for (const StatusCase& c : kStatusCases) {
        for (const auto& [filter, state] : filters) {
            CUserQuery query;
            query.status = filter;
            query.now = c.now;
            query.expiringDays = c.expiringDays;
            const CUser user = UserOfCase(c, u"x");
            EXPECT_EQ(CUserMatcher(query).Matches(user), (c.states & state) != 0) << c.what << " / " << StateName(state);
            EXPECT_EQ(CUserMatcher(query).Matches(CUserMatcher::DigestOf(user, u"x")), (c.states & state) != 0)
                << c.what << " / " << StateName(state) << " (digest)";
        }
    }
}

TEST_F(Search, GroupIgnoringCase) {
    CUserQuery query;
    query.group = u"OPERATORS";
    EXPECT_EQ(MatchingUsers(m_users, query), (std::vector<std::u16string>{u"Anna", u"Carla"}));
    query.group = u"Oper";
    EXPECT_TRUE(MatchingUsers(m_users, query).empty());
    // The digest's last field is the group.
    query.group = u"ομάδα";
    const CUserMatcher matcher(query);
    EXPECT_TRUE(matcher.Matches(CUserMatcher::DigestOf(m_users.GetUser(u"Σίσυφος"), u"σίσυφοσ")));
    EXPECT_FALSE(matcher.Matches(CUserMatcher::DigestOf(m_users.GetUser(u"Anna"), u"anna")));
}

// A text typed after another narrows the search when it holds it; a state that depends on the time never
// narrows, as time has passed in between.
TEST(UserMatcher, Narrows) {
    auto matcher = [](std::u16string_view text, StatusFilter status = StatusFilter::All) {
        CUserQuery query;
        query.text = text;
        query.status = status;
        return CUserMatcher(query);
    };
    EXPECT_TRUE(matcher(u"ann").Narrows(matcher(u"")));
    EXPECT_TRUE(matcher(u"ANNA").Narrows(matcher(u"nn")));
    EXPECT_TRUE(matcher(u"STRASSE").Narrows(matcher(u"ß")));  // folded: "ss"
    EXPECT_FALSE(matcher(u"an").Narrows(matcher(u"ann")));
    EXPECT_FALSE(matcher(u"bob").Narrows(matcher(u"ann")));
    EXPECT_TRUE(matcher(u"ann", StatusFilter::Locked).Narrows(matcher(u"an", StatusFilter::Locked)));
    EXPECT_FALSE(matcher(u"ann", StatusFilter::Locked).Narrows(matcher(u"an")));
    EXPECT_FALSE(matcher(u"ann", StatusFilter::Expired).Narrows(matcher(u"an", StatusFilter::Expired)));
    EXPECT_FALSE(matcher(u"ann", StatusFilter::Expiring).Narrows(matcher(u"an", StatusFilter::Expiring)));
}

// ----- Changes of many users.

class Bulk : public ::testing::Test {
protected:
    void SetUp() override {
        m_groups.SetGroup([] {
            CUserGroup g;
            g.Set(CUserGroup::Name, u"Operators");
            return g;
        }());
        m_groups.SetGroup([] {
            CUserGroup g;
            g.Set(CUserGroup::Name, u"Maintenance");
            return g;
        }());
        for (int i = 0; i < 6; ++i) {
            CUser user = Person(u"U" + DecimalText(i), u"Operators", u"Desc " + DecimalText(i), u"");
            user.Set(CUser::CannotBeChanged, i % 2 == 0 ? u"true" : u"false");
            user.Set(CUser::AccDisabled, u"TRUE");  // not set: stays as it is
            m_users.SetUser(user);
        }
        m_editor.SetHistory(&m_history);
    }
    CUserList m_users;
    CUserGroupList m_groups;
    CEditHistory m_history;
    CRecordEditor m_editor{m_users, m_groups};
    const std::vector<std::u16string> m_all{u"U0", u"U1", u"U2", u"U3", u"U4", u"U5"};
};

TEST_F(Bulk, UnlockIsOneUndoStepAndChangesOnlyItsField) {
    CUserList before;
    m_users.CopyTo(before);
    const CBulkResult result =
        ApplyBulkAction(m_editor, {u"U0", u"U1", u"U2", u"U2", u"missing"}, BulkAction::Unlock, {});
    EXPECT_EQ(result.refusal, BulkRefusal::None);
    // U1 was unlocked already; U2 named twice counts once; a name not stored is passed over.
    EXPECT_EQ(result.changed, (std::vector<std::u16string>{u"U0", u"U2"}));
    for (const char16_t* name : {u"U0", u"U1", u"U2"}) {
        const CUser user = m_users.GetUser(name);
        EXPECT_EQ(user.Get(CUser::CannotBeChanged), u"false");
        EXPECT_EQ(user.Get(CUser::AccDisabled), u"TRUE");
        EXPECT_EQ(user.Get(CUser::Description), before.GetUser(name).Get(CUser::Description));
    }
    EXPECT_EQ(m_users.GetUser(u"U4").Get(CUser::CannotBeChanged), u"true");

    ASSERT_NE(m_editor.Undo(), nullptr);
    m_users.ForEach([&](std::u16string_view name, const CUser& user) { EXPECT_TRUE(user == before.GetUser(name)); });
    EXPECT_FALSE(m_history.CanUndo());
    ASSERT_NE(m_editor.Redo(), nullptr);
    EXPECT_EQ(m_users.GetUser(u"U2").Get(CUser::CannotBeChanged), u"false");
}

TEST_F(Bulk, EveryActionSetsItsField) {
    struct Case {
        BulkAction action;
        CUser::Field field;
        std::u16string_view value;
    } cases[] = {
        {BulkAction::Lock, CUser::CannotBeChanged, u"true"},
        {BulkAction::Unlock, CUser::CannotBeChanged, u"false"},
        {BulkAction::Disable, CUser::AccDisabled, u"true"},
        {BulkAction::Enable, CUser::AccDisabled, u"false"},
        {BulkAction::MustChangePassword, CUser::MustChangePassword, u"true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyBulkAction(m_editor, m_all, c.action, {}).refusal, BulkRefusal::None);
        m_users.ForEach([&](std::u16string_view, const CUser& user) { EXPECT_EQ(user.Get(c.field), c.value); });
    }
}

TEST_F(Bulk, MoveToAGroupAndDelete) {
    // The group's own name is stored, found ignoring case; the editor's index of members follows.
    CBulkResult moved = ApplyBulkAction(m_editor, {u"U0", u"U1"}, BulkAction::MoveToGroup, {}, u"maintenance");
    EXPECT_EQ(moved.refusal, BulkRefusal::None);
    EXPECT_EQ(m_users.GetUser(u"U0").Get(CUser::GroupName), u"Maintenance");
    auto members = m_editor.UsersOfGroup(u"Maintenance");
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<std::u16string>{u"U0", u"U1"}));
    EXPECT_EQ(m_editor.UsersOfGroup(u"Operators").size(), 4u);

    const CBulkResult nowhere = ApplyBulkAction(m_editor, {u"U2"}, BulkAction::MoveToGroup, {}, u"Nowhere");
    EXPECT_EQ(nowhere.refusal, BulkRefusal::NoSuchGroup);
    EXPECT_EQ(m_users.GetUser(u"U2").Get(CUser::GroupName), u"Operators");

    const CBulkResult deleted = ApplyBulkAction(m_editor, {u"U0", u"U2", u"U2"}, BulkAction::Delete, {});
    EXPECT_EQ(deleted.changed, (std::vector<std::u16string>{u"U0", u"U2"}));
    EXPECT_EQ(m_users.GetCount(), 4u);
    EXPECT_EQ(m_editor.UsersOfGroup(u"Maintenance"), (std::vector<std::u16string>{u"U1"}));
    // One undo brings both back, in their groups.
    ASSERT_NE(m_editor.Undo(), nullptr);
    EXPECT_EQ(m_users.GetCount(), 6u);
    EXPECT_EQ(m_editor.UsersOfGroup(u"Maintenance").size(), 2u);
    ASSERT_NE(m_editor.Undo(), nullptr);
    EXPECT_EQ(m_editor.UsersOfGroup(u"Operators").size(), 6u);
}

TEST_F(Bulk, ChecksAsASaveDoes) {
    const CUserRules rules{/*checkDescriptions=*/true, /*minNameLength=*/3, 0};
    // One description for all would make them duplicates: refused, nothing changes, nothing recorded.
    CBulkResult same = ChangeUsers(m_editor, {u"U1", u"U2"}, {{CUser::Description, u"Same text"}}, rules);
    EXPECT_EQ(same.refusal, BulkRefusal::Rules);
    ASSERT_EQ(same.violations.size(), 1u);
    EXPECT_EQ(same.violations[0].m_rule, UserRule::DuplicateDescription);
    EXPECT_EQ(m_users.GetUser(u"U1").Get(CUser::Description), u"Desc 1");
    EXPECT_FALSE(m_history.CanUndo());
    // A description too short for -u3 is refused too.
    EXPECT_EQ(ChangeUsers(m_editor, {u"U1"}, {{CUser::Description, u"ab"}}, rules).refusal, BulkRefusal::Rules);
    // What the file broke before (names shorter than 3) is the save's to report: a change that adds
    // nothing passes.
    EXPECT_EQ(ChangeUsers(m_editor, {u"U1"}, {{CUser::Description, u"Unique"}}, rules).refusal, BulkRefusal::None);
    EXPECT_EQ(m_users.GetUser(u"U1").Get(CUser::Description), u"Unique");
    // A name for all is never taken.
    EXPECT_EQ(ChangeUsers(m_editor, {u"U1"}, {{CUser::Name, u"X"}}, {}).refusal, BulkRefusal::NameField);
}

}  // namespace
}  // namespace editusr
