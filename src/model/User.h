#pragma once
// One runtime user: 31 text fields held exactly as the users file has them.

#include <array>
#include <cstddef>

#include "model/TextRecord.h"

namespace editusr {

// Field name, attribute name in the users file (empty: not an attribute), kind, value of a new user
// and place among the attributes of the users file (-1: none), in the record's order.
#define EDITUSR_USER_FIELDS(X)                                          \
    X(Name, "Name", Name, "", -1)                                       \
    X(GroupName, "", Group, "", -1)                                     \
    X(Password, "Password", Secret, "", 0)                              \
    X(NumericPassword, "NumericPassword", Secret, "", 1)                \
    X(Description, "Description", Text, "", 2)                          \
    X(ExpDaysPassw, "ExpDaysPassw", Number, "0", 3)                     \
    X(AccessLevel, "AccessLevel", Mask, "4294967295", 4)                \
    X(Level, "Level", Level, "4294967295", 5)                           \
    X(MobileCountryCode, "MobileCountryCode", Text, "", 6)              \
    X(MobileAreaCode, "MobileAreaCode", Text, "", 7)                    \
    X(MobilePhoneNumber, "MobilePhoneNumber", Text, "", 8)              \
    X(VoiceCountryCode, "VoiceCountryCode", Text, "", 9)                \
    X(VoiceAreaCode, "VoiceAreaCode", Text, "", 10)                     \
    X(VoicePhoneNumber, "VoicePhoneNumber", Text, "", 11)               \
    X(FaxCountryCode, "FaxCountryCode", Text, "", 12)                   \
    X(FaxAreaCode, "FaxAreaCode", Text, "", 13)                         \
    X(FaxPhoneNumber, "FaxPhoneNumber", Text, "", 14)                   \
    X(MessengerRecipient, "MessengerRecipient", Text, "", 15)           \
    X(Email, "Email", Text, "", 16)                                     \
    X(AccDisabled, "AccDisabled", Flag, "false", 17)                    \
    X(CannotBeChanged, "CannotBeChanged", Flag, "false", 18)            \
    X(EnableAutoLogoff, "EnableAutoLogoff", Flag, "true", 21)           \
    X(CannotChangePassword, "CannotChangePassword", Flag, "true", 27)   \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout", Number, "60", 22) \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff", Number, "0", 28)    \
    X(TimePassword, "TimePassword", Time, "", 23)                       \
    X(MustChangePassword, "MustChangePassword", Flag, "false", 24)      \
    X(LogonScript, "LogonScript", Carried, "", 19)                      \
    X(LogoffScript, "LogoffScript", Carried, "", 20)                    \
    X(Language, "Language", Text, "", 25)                               \
    X(SynopticStyleSuorce, "SynopticStyleSuorce", Carried, "", 26)

struct UserFieldNames {
    enum Field : size_t { EDITUSR_USER_FIELDS(EDITUSR_FIELD_ENUM_ENTRY) FieldCount };
    static constexpr std::array<int, FieldCount> kPlaces{EDITUSR_USER_FIELDS(EDITUSR_FIELD_PLACE_ENTRY)};
};

class CUser : public UserFieldNames, public CTextRecord<UserFieldNames::Field, UserFieldNames::FieldCount> {
public:
    // Every field in the record's order; the users-file reader and writer walk this table.
    static const std::array<FieldInfo, FieldCount>& Fields();
    // The fields stored as attributes of the record's Name element, in the order the users file has them.
    static constexpr size_t AttributeCount = PlacedCount<FieldCount>(kPlaces);
    static const std::array<Field, AttributeCount>& AttributeOrder();

    EDITUSR_USER_FIELDS(EDITUSR_FIELD_ACCESSORS)
};

inline FieldKind KindOf(UserFieldNames::Field field) {
    return CUser::Fields()[field].kind;
}

}  // namespace editusr
