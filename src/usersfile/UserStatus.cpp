/*
 * Turns the text fields of a user into state bits and the moment its password expires.
 * StateFactsOf does the reading once, and StatesAt adds the states that depend on the time, so the
 * same facts can be asked again for another moment. Times are compared as seconds counted from
 * 0001-01-01: ReadPasswordTime parses, SecondsOf converts, and TimeOfSeconds turns an expiry back
 * into a date for PasswordExpiry. No clock is read here.
 */
#include "usersfile/UserStatus.h"

namespace editusr {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days beyond this lie past the year 9999 from any readable time: the password never expires.
constexpr int64_t kMostDays = 4'000'000;

// The match is exact, so "True" or "1" counts as not set.
bool IsSet(std::u16string_view flag) {
    return flag == u"true";
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, or the index leaves the table.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the date (proleptic Gregorian calendar).
int64_t DayNumber(int year, int month, int day) {
    // Counted from March, so the leap day is the last of its year.
    const int64_t y = month <= 2 ? year - 1 : year;
    // March is month 0 and February month 11 of the year before.
    const int64_t m = month <= 2 ? month + 9 : month - 3;
    // (153 * m + 2) / 5 is the number of days before month m: 31 for April (m = 1), 61 for May.
    // The 306 makes 0001-01-01 day 0: there y is 0 and m is 10, which gives 306 + 1 - 1 - 306.
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day - 1 - 306;
}

// The digits at text[at...], at least 1 and at most maxDigits of them, followed by the unit end; moves at past end.
bool ReadNumber(std::u16string_view text, size_t& at, size_t maxDigits, char16_t end, int& value) {
    value = 0;
    size_t digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        // Checked before the digit is added, so the value stays within maxDigits digits and cannot
        // overflow.
        if (++digits > maxDigits) return false;
        value = value * 10 + (text[at] - u'0');
        ++at;
    }
    if (digits == 0 || at >= text.size() || text[at] != end) return false;
    ++at;
    return true;
}

// ExpDaysPassw as a number of days: empty is 0; none when it is no whole number.
std::optional<int64_t> ReadDays(std::u16string_view text) {
    if (text.empty()) return 0;
    size_t at = text[0] == u'-' ? 1 : 0;
    // A lone minus sign is no number.
    if (at == text.size()) return std::nullopt;
    int64_t days = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < u'0' || text[at] > u'9') return std::nullopt;
        // Past kMostDays further digits are still checked but no longer added, so a very long
        // number cannot overflow and still reads as too large.
        if (days <= kMostDays) days = days * 10 + (text[at] - u'0');
    }
    return text[0] == u'-' ? -days : days;
}

}  // namespace

std::optional<LocalTime> ReadPasswordTime(std::u16string_view text) {
    LocalTime t;
    size_t at = 0;
    // Each call goes on where the one before stopped, and the last test refuses text after the Z.
    if (!ReadNumber(text, at, 4, u'-', t.year) || !ReadNumber(text, at, 2, u'-', t.month) ||
        !ReadNumber(text, at, 2, u'T', t.day) || !ReadNumber(text, at, 2, u':', t.hour) ||
        !ReadNumber(text, at, 2, u':', t.minute) || !ReadNumber(text, at, 2, u'Z', t.second) || at != text.size())
        return std::nullopt;
    // The month is tested before DaysInMonth uses it as an index. 2023-02-29 fails here, as that
    // February has 28 days.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

int64_t SecondsOf(const LocalTime& time) {
    return DayNumber(time.year, time.month, time.day) * kSecondsPerDay + time.hour * 3600 + time.minute * 60 +
           time.second;
}

namespace {

// The moment the password expires, in seconds (SecondsOf); none when it never expires, and unknown set
// when that cannot be told.
std::optional<int64_t> ExpirySeconds(const CUser& user, bool& unknown) {
    unknown = false;
    const std::optional<int64_t> days = ReadDays(user.Get(CUser::ExpDaysPassw));
    if (!days) {
        unknown = true;
        return std::nullopt;
    }
    // Decided before TimePassword is read, so an unreadable time does not make a password unknown
    // that never expires. The upper bound also keeps the multiplication below far from overflow.
    if (*days <= 0 || *days > kMostDays) return std::nullopt;
    const std::optional<LocalTime> set = ReadPasswordTime(user.Get(CUser::TimePassword));
    if (!set) {
        unknown = true;
        return std::nullopt;
    }
    return SecondsOf(*set) + *days * kSecondsPerDay;
}

}  // namespace

LocalTime TimeOfSeconds(int64_t seconds) {
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division truncates toward zero, so times before year 1 need moving to the day before: -1
    // becomes day -1 with 86399 seconds left, 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    // Days from 0001-01-01 to a date, backwards: the year counted from 1 March.
    const int64_t z = days + 306;  // days from 0000-03-01
    // An era is 400 years, or 146097 days; the subtraction makes the division round down for
    // negative z.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 1460, the leap day ending the
    // fourth year, gives 1459 / 365 = 3, where plain division would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Reverses the month formula of DayNumber: day 31 of the year gives 157 / 153 = 1, April, and
    // then day 1.
    const int64_t mp = (5 * doy + 2) / 153;
    LocalTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::optional<LocalTime> PasswordExpiry(const CUser& user) {
    bool unknown = false;
    const std::optional<int64_t> expiry = ExpirySeconds(user, unknown);
    if (!expiry) return std::nullopt;
    return TimeOfSeconds(*expiry);
}

UserStateFacts StateFactsOf(const CUser& user) {
    UserStateFacts facts;
    if (IsSet(user.Get(CUser::AccDisabled))) facts.fixed |= kStateDisabled;
    if (IsSet(user.Get(CUser::CannotBeChanged))) facts.fixed |= kStateLocked;
    if (IsSet(user.Get(CUser::MustChangePassword))) facts.fixed |= kStateMustChange;

    bool unknown = false;
    facts.expiry = ExpirySeconds(user, unknown);
    // Unknown comes from the fields alone, so it belongs with the fixed states; expiry is empty
    // whenever it is set.
    if (unknown) facts.fixed |= kStateUnknown;
    return facts;
}

UserStates StatesAt(const UserStateFacts& facts, int64_t present, int expiringDays) {
    UserStates states = facts.fixed;
    if (!facts.expiry) return states;
    // An expiry equal to present is not yet expired. With 7 expiring days, the expiring state
    // covers present up to and including present + 604800 seconds.
    if (*facts.expiry < present)
        states |= kStateExpired;
    else if (expiringDays > 0 && *facts.expiry <= present + int64_t{expiringDays} * kSecondsPerDay)
        states |= kStateExpiring;
    return states;
}

UserStates StatesOf(const CUser& user, const LocalTime& now, int expiringDays) {
    return StatesAt(StateFactsOf(user), SecondsOf(now), expiringDays);
}

std::string_view StateName(UserState state) {
    switch (state) {
        case kStateDisabled:
            return "disabled";
        case kStateLocked:
            return "locked";
        case kStateMustChange:
            return "must-change";
        case kStateExpired:
            return "expired";
        case kStateExpiring:
            return "expiring";
        case kStateUnknown:
            return "unknown";
    }
    // Reached by a value that is not exactly one of the states, such as two bits combined.
    return "";
}

}  // namespace editusr
