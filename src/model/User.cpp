#include "model/User.h"

namespace editusr {

const std::array<CUser::FieldInfo, CUser::FieldCount>& CUser::Fields() {
    static const std::array<FieldInfo, FieldCount> fields{{EDITUSR_USER_FIELDS(EDITUSR_FIELD_INFO_ENTRY)}};
    return fields;
}

const std::array<CUser::Field, CUser::AttributeCount>& CUser::AttributeOrder() {
    static const std::array<Field, AttributeCount> order{{Password,
                                                          NumericPassword,
                                                          Description,
                                                          ExpDaysPassw,
                                                          AccessLevel,
                                                          Level,
                                                          MobileCountryCode,
                                                          MobileAreaCode,
                                                          MobilePhoneNumber,
                                                          VoiceCountryCode,
                                                          VoiceAreaCode,
                                                          VoicePhoneNumber,
                                                          FaxCountryCode,
                                                          FaxAreaCode,
                                                          FaxPhoneNumber,
                                                          MessengerRecipient,
                                                          Email,
                                                          AccDisabled,
                                                          CannotBeChanged,
                                                          LogonScript,
                                                          LogoffScript,
                                                          EnableAutoLogoff,
                                                          AutoLogoffSecsTimeout,
                                                          TimePassword,
                                                          MustChangePassword,
                                                          Language,
                                                          SynopticStyleSuorce,
                                                          CannotChangePassword,
                                                          WebClientAutoLoggoff}};
    return order;
}

}  // namespace editusr
