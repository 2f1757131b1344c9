/*
 * Turns rows of field texts and expected states into users for tests to read. A test can walk
 * kStatusCases, build a row's user with UserOfCase under a name of its choosing, and compare the
 * states found at the row's now and expiringDays with the row's states. Where the clock is fixed
 * at kStatusNow and the default days apply, AtTestClock picks the rows that fit. Everything is
 * inline, so several source files of one program can include the header.
 */
#pragma once
// The status rules as one table of users and the states each is in, shared by the tests of the core, of
// the editor window and of rtusers. Most rows are read at kStatusNow with the default 7 expiring days,
// the time rtusers' in-process tests set their clock to (testing_cli::kTestNow); the others say theirs.

#include <cstdint>
#include <string_view>

#include "model/User.h"
#include "platform/System.h"
#include "usersfile/UserStatus.h"

namespace editusr::status_cases {

// The times in the rows are worked out from this moment, so moving it breaks the ones at a
// boundary: a password set on 2026-11-16 at 09:05:07 for 30 days ends exactly here. Hour, minute
// and second below 10 let the unpadded form (9:5:6) differ from the padded one.
inline constexpr LocalTime kStatusNow{2026, 12, 16, 9, 5, 7};

// Rows are filled in member order, and the last two members have defaults, so most rows stop at
// states. A row with its own expiringDays has to write now as well, even when it is kStatusNow.
struct StatusCase {
    const char* what;
    // Flags, days and time stay texts, so a row can hold what a parsed value could not: a flag
    // counts when it is exactly "true" ("TRUE" and "1" do not), empty days mean no expiry, and
    // days of "7x" are unreadable.
    std::u16string_view accDisabled, cannotBeChanged, mustChange, expDays, timePassword;
    // The full set of states as bits, 0 for none. The moment of expiry itself still counts as
    // expiring; expired starts a second later, and no row has both. An unreadable expiry adds
    // unknown and leaves the flags standing.
    UserStates states;
    // Rows about leap days bring their own moment: one day from 2024-02-28 ends on 29 February and
    // is expired at 0:00 on 1 March, while one day from 2023-02-28 ends at just that hour on 1
    // March and is still expiring.
    LocalTime now = kStatusNow;
    // The limit belongs to the span: with 7, an end at 2026-12-23 09:05:07 is expiring and one a
    // second later is not, but with 8 it is. With 0 nothing is expiring, even a second before the
    // end.
    int expiringDays = kDefaultExpiringDays;
};

// clang-format off
inline constexpr StatusCase kStatusCases[] = {
    {"nothing set", u"false", u"false", u"false", u"0", u"2026-12-16T09:05:07Z", 0},
    {"disabled", u"true", u"false", u"false", u"0", u"2026-12-16T09:05:07Z", kStateDisabled},
    {"locked", u"false", u"true", u"false", u"0", u"2026-12-16T09:05:07Z", kStateLocked},
    {"must change", u"false", u"false", u"true", u"0", u"2026-12-16T09:05:07Z", kStateMustChange},
    {"all three flags", u"true", u"true", u"true", u"0", u"2026-12-16T09:05:07Z",
     kStateDisabled | kStateLocked | kStateMustChange},
    {"flags other than exactly true", u"True", u"TRUE", u"true ", u"0", u"2026-12-16T09:05:07Z", 0},
    {"flags empty or 1", u"", u"1", u"yes", u"", u"", 0},
    // Around now: the password set 30 days before, give or take a second.
    {"expired a second ago", u"false", u"false", u"false", u"30", u"2026-11-16T09:05:06Z", kStateExpired},
    {"expires this second", u"false", u"false", u"false", u"30", u"2026-11-16T09:05:07Z", kStateExpiring},
    {"expires in a second", u"false", u"false", u"false", u"30", u"2026-11-16T09:05:08Z", kStateExpiring},
    {"expired, unpadded time", u"false", u"false", u"false", u"30", u"2026-11-16T9:5:6Z", kStateExpired},
    {"expiring, unpadded time", u"false", u"false", u"false", u"30", u"2026-11-16T9:5:8Z", kStateExpiring},
    // Around DAYS (7) after now.
    {"expires in exactly 7 days", u"false", u"false", u"false", u"30", u"2026-11-23T09:05:07Z", kStateExpiring},
    {"expires in 7 days and a second", u"false", u"false", u"false", u"30", u"2026-11-23T09:05:08Z", 0},
    {"expires in 7 days and a second, 8 days asked", u"false", u"false", u"false", u"30", u"2026-11-23T09:05:08Z",
     kStateExpiring, kStatusNow, 8},
    {"expiring days 0: never expiring", u"false", u"false", u"false", u"30", u"2026-11-16T09:05:08Z", 0, kStatusNow,
     0},
    {"flags and expired together", u"true", u"true", u"false", u"1", u"2026-12-14T00:00:00Z",
     kStateDisabled | kStateLocked | kStateExpired},
    {"set in the future: not expired", u"false", u"false", u"false", u"30", u"2027-06-01T00:00:00Z", 0},
    // No expiry: the time is not looked at.
    {"days 0, old time", u"false", u"false", u"false", u"0", u"1999-01-01T00:00:00Z", 0},
    {"days 0, unreadable time", u"false", u"false", u"false", u"0", u"yesterday", 0},
    {"days empty, unreadable time", u"false", u"false", u"false", u"", u"", 0},
    {"days below 0", u"false", u"false", u"false", u"-5", u"1999-01-01T00:00:00Z", 0},
    {"days beyond any date", u"false", u"false", u"false", u"99999999999", u"1999-01-01T00:00:00Z", 0},
    // Unreadable: unknown, never a guess.
    {"days no number", u"false", u"false", u"false", u"abc", u"2026-12-16T09:05:07Z", kStateUnknown},
    {"days with trailing text", u"false", u"false", u"false", u"7x", u"2026-12-16T09:05:07Z", kStateUnknown},
    {"days with a blank", u"false", u"false", u"false", u" 7", u"2026-12-16T09:05:07Z", kStateUnknown},
    {"time empty", u"false", u"false", u"false", u"30", u"", kStateUnknown},
    {"time no time", u"false", u"false", u"false", u"30", u"yesterday", kStateUnknown},
    {"time without Z", u"false", u"false", u"false", u"30", u"2026-12-16T09:05:07", kStateUnknown},
    {"time with a zone", u"false", u"false", u"false", u"30", u"2026-12-16T09:05:07+01:00", kStateUnknown},
    {"time with a blank for T", u"false", u"false", u"false", u"30", u"2026-12-16 09:05:07Z", kStateUnknown},
    {"time lower-case z", u"false", u"false", u"false", u"30", u"2026-12-16T09:05:07z", kStateUnknown},
    {"month 13", u"false", u"false", u"false", u"30", u"2026-13-01T00:00:00Z", kStateUnknown},
    {"day 0", u"false", u"false", u"false", u"30", u"2026-12-0T00:00:00Z", kStateUnknown},
    {"31 November", u"false", u"false", u"false", u"30", u"2026-11-31T00:00:00Z", kStateUnknown},
    {"hour 24", u"false", u"false", u"false", u"30", u"2026-12-16T24:00:00Z", kStateUnknown},
    {"second 60", u"false", u"false", u"false", u"30", u"2026-12-16T09:05:60Z", kStateUnknown},
    {"year 0", u"false", u"false", u"false", u"30", u"0-01-01T00:00:00Z", kStateUnknown},
    {"five-digit year", u"false", u"false", u"false", u"30", u"02026-12-16T09:05:07Z", kStateUnknown},
    {"three-digit month", u"false", u"false", u"false", u"30", u"2026-012-16T09:05:07Z", kStateUnknown},
    {"negative part", u"false", u"false", u"false", u"30", u"2026-12--1T09:05:07Z", kStateUnknown},
    {"unknown keeps the flags", u"true", u"false", u"true", u"30", u"junk", kStateDisabled | kStateMustChange |
     kStateUnknown},
    // Leap days.
    {"29 February of a common year", u"false", u"false", u"false", u"30", u"2026-02-29T10:00:00Z", kStateUnknown},
    {"29 February of a leap year", u"false", u"false", u"false", u"1", u"2024-02-29T10:00:00Z", kStateExpired},
    {"29 February of 1900 (no leap year)", u"false", u"false", u"false", u"1", u"1900-02-29T10:00:00Z",
     kStateUnknown},
    {"29 February of 2000 (a leap year)", u"false", u"false", u"false", u"1", u"2000-02-29T10:00:00Z",
     kStateExpired},
    {"over a leap day: one day short", u"false", u"false", u"false", u"1", u"2024-02-28T00:00:00Z", kStateExpired,
     LocalTime{2024, 3, 1, 0, 0, 0}},
    {"over a leap day: two days reach now", u"false", u"false", u"false", u"2", u"2024-02-28T00:00:00Z",
     kStateExpiring, LocalTime{2024, 3, 1, 0, 0, 0}},
    {"no leap day: one day reaches now", u"false", u"false", u"false", u"1", u"2023-02-28T00:00:00Z",
     kStateExpiring, LocalTime{2023, 3, 1, 0, 0, 0}},
    {"expiring over a leap day", u"false", u"false", u"false", u"365", u"2023-03-02T00:00:00Z", kStateExpiring,
     LocalTime{2024, 2, 28, 0, 0, 0}, 2},
    {"not expiring over a leap day", u"false", u"false", u"false", u"365", u"2023-03-02T00:00:01Z", 0,
     LocalTime{2024, 2, 28, 0, 0, 0}, 2},
    {"over the end of the year", u"false", u"false", u"false", u"10", u"2026-12-25T12:00:00Z", kStateExpired,
     LocalTime{2027, 1, 4, 12, 0, 1}},
};
// clang-format on

// A user with the case's fields; the others as a new user has them.
inline CUser UserOfCase(const StatusCase& c, std::u16string_view name) {
    CUser user;
    // Has to come before the case's own values: it writes the new-user value into each field that
    // Fields lists and would overwrite them.
    for (const auto& info : CUser::Fields()) user.Set(info.field, info.newValue);
    user.Set(CUser::Name, name);
    user.Set(CUser::AccDisabled, c.accDisabled);
    user.Set(CUser::CannotBeChanged, c.cannotBeChanged);
    user.Set(CUser::MustChangePassword, c.mustChange);
    user.Set(CUser::ExpDaysPassw, c.expDays);
    user.Set(CUser::TimePassword, c.timePassword);
    return user;
}

// Whether rtusers, whose clock its tests set to kStatusNow, reads the case with its default days.
inline bool AtTestClock(const StatusCase& c) {
    // Compares the time part by part down to the second, and the days too: the row that asks for 8
    // days has the right moment but yields false, as do the rows whose now lies in 2023, 2024 or
    // 2027.
    return c.now.year == kStatusNow.year && c.now.month == kStatusNow.month && c.now.day == kStatusNow.day &&
           c.now.hour == kStatusNow.hour && c.now.minute == kStatusNow.minute && c.now.second == kStatusNow.second &&
           c.expiringDays == kDefaultExpiringDays;
}

}  // namespace editusr::status_cases
