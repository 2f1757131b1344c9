/*
 * Builds groups and users in memory whose fields depend only on their number, so every run works
 * on the same data. FillSample puts the groups into one list and the users into another; the two
 * are tied together only by the group name, which both builders form in the same way.
 */
#pragma once
// Users and groups with realistic values for the benchmarks: user i belongs to group i / 100.

#include "model/User.h"
#include "model/UserGroup.h"
#include "model/UserGroupList.h"
#include "model/UserList.h"
#include "platform/Text.h"

namespace editusr::bench {

inline CUserGroup SampleGroup(int g) {
    CUserGroup group;
    group.SetName(u"Gruppo" + DecimalText(g));
    group.SetDescription(u"Group number " + DecimalText(g));
    group.SetEnableAutoLogoff(u"true");
    group.SetAutoLogoffSecsTimeout(u"60");
    group.SetWebClientAutoLoggoff(u"0");
    group.SetDefAccLevel(u"4294901760");
    group.SetDefLevel(u"3");
    group.SetExpiringDaysPassword(u"30");
    group.SetLanguage(u"ENG");
    return group;
}

inline CUser SampleUser(int i) {
    CUser user;
    std::u16string number = DecimalText(i);
    user.SetName(u"Utente" + number);
    // Integer division picks the group: users 0 to 99 get Gruppo0, user 250 gets Gruppo2. The
    // prefix must stay the same as in SampleGroup.
    user.SetGroupName(u"Gruppo" + DecimalText(i / 100));
    user.SetPassword(u"pw" + number);
    user.SetNumericPassword(number);
    // The characters &, < and > need escaping in XML, so writing and parsing these users exercises
    // that path too.
    user.SetDescription(u"Operator & <" + number + u">");
    user.SetExpDaysPassw(u"0");
    user.SetAccessLevel(u"4294901760");
    user.SetLevel(u"4294967295");
    user.SetMobileCountryCode(u"39");
    user.SetMobileAreaCode(u"335");
    user.SetMobilePhoneNumber(u"5550" + number);
    user.SetEmail(u"utente" + number + u"@plant.example");
    user.SetAccDisabled(u"false");
    user.SetCannotBeChanged(u"false");
    user.SetEnableAutoLogoff(u"true");
    user.SetCannotChangePassword(u"true");
    user.SetAutoLogoffSecsTimeout(u"60");
    user.SetWebClientAutoLoggoff(u"0");
    user.SetTimePassword(u"2026-12-16T10:43:39Z");
    user.SetMustChangePassword(u"false");
    user.SetLanguage(u"ENG");
    return user;
}

// The sample groups 0 to groupCount - 1 and their users, usersPerGroup each.
inline void FillSample(CUserGroupList& groups, CUserList& users, int groupCount, int usersPerGroup) {
    // Numbers run on across groups, so names stay unique: 1,000 groups of 100 give Utente0 to
    // Utente99999.
    for (int g = 0; g < groupCount; ++g) groups.SetGroup(SampleGroup(g));
    for (int i = 0; i < groupCount * usersPerGroup; ++i) users.SetUser(SampleUser(i));
}

}  // namespace editusr::bench
