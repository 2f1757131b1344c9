#pragma once
// One runtime user: 31 text fields held exactly as the users file has them.

#include <array>
#include <cstddef>

#include "model/TextRecord.h"

namespace editusr {

// Field name, attribute name in the users file (empty: not an attribute), in the record's order.
#define EDITUSR_USER_FIELDS(X)                        \
    X(Name, "Name")                                   \
    X(GroupName, "")                                  \
    X(Password, "Password")                           \
    X(NumericPassword, "NumericPassword")             \
    X(Description, "Description")                     \
    X(ExpDaysPassw, "ExpDaysPassw")                   \
    X(AccessLevel, "AccessLevel")                     \
    X(Level, "Level")                                 \
    X(MobileCountryCode, "MobileCountryCode")         \
    X(MobileAreaCode, "MobileAreaCode")               \
    X(MobilePhoneNumber, "MobilePhoneNumber")         \
    X(VoiceCountryCode, "VoiceCountryCode")           \
    X(VoiceAreaCode, "VoiceAreaCode")                 \
    X(VoicePhoneNumber, "VoicePhoneNumber")           \
    X(FaxCountryCode, "FaxCountryCode")               \
    X(FaxAreaCode, "FaxAreaCode")                     \
    X(FaxPhoneNumber, "FaxPhoneNumber")               \
    X(MessengerRecipient, "MessengerRecipient")       \
    X(Email, "Email")                                 \
    X(AccDisabled, "AccDisabled")                     \
    X(CannotBeChanged, "CannotBeChanged")             \
    X(EnableAutoLogoff, "EnableAutoLogoff")           \
    X(CannotChangePassword, "CannotChangePassword")   \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout") \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff")   \
    X(TimePassword, "TimePassword")                   \
    X(MustChangePassword, "MustChangePassword")       \
    X(LogonScript, "LogonScript")                     \
    X(LogoffScript, "LogoffScript")                   \
    X(Language, "Language")                           \
    X(SynopticStyleSuorce, "SynopticStyleSuorce")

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

}  // namespace editusr
