#pragma once
// The states of a user, read from its fields: disabled, locked, must change its password, password
// expired or expiring soon, and "unknown" when the expiry cannot be told. One place for the editor window
// and rtusers; the time "now" is always given by the caller.

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/User.h"
#include "platform/System.h"

namespace editusr {

// One bit per state; a user may be in several.
enum UserState : uint8_t {
    kStateDisabled = 1u << 0,    // AccDisabled is "true"
    kStateLocked = 1u << 1,      // CannotBeChanged is "true"
    kStateMustChange = 1u << 2,  // MustChangePassword is "true"
    kStateExpired = 1u << 3,     // the password's time plus ExpDaysPassw days lies before now
    kStateExpiring = 1u << 4,    // not expired, but will be within the expiring days
    kStateUnknown = 1u << 5,     // the password expires, but its time or its days cannot be read
};
using UserStates = uint8_t;

inline constexpr int kDefaultExpiringDays = 7;

// The states of a user at the time now (local time, as TimePassword is). A password expires only when
// ExpDaysPassw is a whole number above 0 (empty counts as 0); the group's ExpiringDaysPassword is not
// looked at. With such days, a TimePassword that is no time, or days that are no number, give
// kStateUnknown and neither expired nor expiring. Expiring: expired after now but no later than
// expiringDays days after now (0 or less: never expiring).
UserStates StatesOf(const CUser& user, const LocalTime& now, int expiringDays = kDefaultExpiringDays);

// What a user's states are made of, read once from its fields: the states that do not depend on the time
// (disabled, locked, must change, unknown), and the moment the password expires in seconds (SecondsOf),
// none when it never does or cannot be told. For a list that asks the same users again and again.
struct UserStateFacts {
    UserStates fixed = 0;
    std::optional<int64_t> expiry;
    bool operator==(const UserStateFacts&) const = default;
};
UserStateFacts StateFactsOf(const CUser& user);
// The states at the time whose SecondsOf is present: StatesOf(user, now, days) is
// StatesAt(StateFactsOf(user), SecondsOf(now), days).
UserStates StatesAt(const UserStateFacts& facts, int64_t present, int expiringDays = kDefaultExpiringDays);
// The states that never depend on the time: what StateFactsOf keeps as fixed.
inline constexpr UserStates kTimelessStates = kStateDisabled | kStateLocked | kStateMustChange | kStateUnknown;

// TimePassword read as a time: year-month-dayThour:minute:secondZ, each number zero-padded or not
// (year 1 to 9999 in up to 4 digits, the others in 1 or 2), the T and Z as they are, a date the
// calendar has (29 February only in leap years) and a time of day up to 23:59:59. None for anything else.
std::optional<LocalTime> ReadPasswordTime(std::u16string_view text);

// Seconds from 0001-01-01T00:00:00 to the time, counting calendar days of 86,400 seconds (local times
// are compared as they read, whatever the clock was changed for daylight saving).
int64_t SecondsOf(const LocalTime& time);

// When the user's password expires (the time the state expired begins after): none when it never expires
// or the time cannot be told (kStateUnknown).
std::optional<LocalTime> PasswordExpiry(const CUser& user);

// The time so many seconds after 0001-01-01T00:00:00: the inverse of SecondsOf.
LocalTime TimeOfSeconds(int64_t seconds);

// The name of one state as rtusers writes it: "disabled", "locked", "must-change", "expired",
// "expiring", "unknown".
std::string_view StateName(UserState state);
// Every state, in the order rtusers lists them.
inline constexpr UserState kAllStates[] = {kStateLocked,  kStateDisabled, kStateMustChange,
                                           kStateExpired, kStateExpiring, kStateUnknown};

}  // namespace editusr
