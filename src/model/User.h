#pragma once
// One runtime user: 31 text fields held exactly as the users file has them.

#include <array>
#include <cstddef>

#include "model/TextRecord.h"

namespace editusr {

// Field name, attribute name in the users file (empty: not an attribute), kind and value of a new user, in
// the record's order.
#define EDITUSR_USER_FIELDS(X)                                      \
    X(Name, "Name", Name, "")                                       \
    X(GroupName, "", Group, "")                                     \
    X(Password, "Password", Secret, "")                             \
    X(NumericPassword, "NumericPassword", Secret, "")               \
    X(Description, "Description", Text, "")                         \
    X(ExpDaysPassw, "ExpDaysPassw", Number, "0")                    \
    X(AccessLevel, "AccessLevel", Mask, "4294967295")               \
    X(Level, "Level", Level, "4294967295")                          \
    X(MobileCountryCode, "MobileCountryCode", Text, "")             \
    X(MobileAreaCode, "MobileAreaCode", Text, "")                   \
    X(MobilePhoneNumber, "MobilePhoneNumber", Text, "")             \
    X(VoiceCountryCode, "VoiceCountryCode", Text, "")               \
    X(VoiceAreaCode, "VoiceAreaCode", Text, "")                     \
    X(VoicePhoneNumber, "VoicePhoneNumber", Text, "")               \
    X(FaxCountryCode, "FaxCountryCode", Text, "")                   \
    X(FaxAreaCode, "FaxAreaCode", Text, "")                         \
    X(FaxPhoneNumber, "FaxPhoneNumber", Text, "")                   \
    X(MessengerRecipient, "MessengerRecipient", Text, "")           \
    X(Email, "Email", Text, "")                                     \
    X(AccDisabled, "AccDisabled", Flag, "false")                    \
    X(CannotBeChanged, "CannotBeChanged", Flag, "false")            \
    X(EnableAutoLogoff, "EnableAutoLogoff", Flag, "true")           \
    X(CannotChangePassword, "CannotChangePassword", Flag, "true")   \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout", Number, "60") \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff", Number, "0")    \
    X(TimePassword, "TimePassword", Time, "")                       \
    X(MustChangePassword, "MustChangePassword", Flag, "false")      \
    X(LogonScript, "LogonScript", Carried, "")                      \
    X(LogoffScript, "LogoffScript", Carried, "")                    \
    X(Language, "Language", Text, "")                               \
    X(SynopticStyleSuorce, "SynopticStyleSuorce", Carried, "")

struct UserFieldNames {
    enum Field : size_t { EDITUSR_USER_FIELDS(EDITUSR_FIELD_ENUM_ENTRY) FieldCount };
};

class CUser : public UserFieldNames, public CTextRecord<UserFieldNames::Field, UserFieldNames::FieldCount> {
public:
    // Every field in the record's order; the users-file reader and writer walk this table.
    static const std::array<FieldInfo, FieldCount>& Fields();
    // The fields stored as attributes of the record's Name element, in the order the users file has them.
    static constexpr size_t AttributeCount = 29;
    static const std::array<Field, AttributeCount>& AttributeOrder();

    EDITUSR_USER_FIELDS(EDITUSR_FIELD_ACCESSORS)
};

inline FieldKind KindOf(UserFieldNames::Field field) {
    return CUser::Fields()[field].kind;
}

}  // namespace editusr
