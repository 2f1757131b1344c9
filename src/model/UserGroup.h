#pragma once
// One user group: 12 text fields with the default security settings of its users.

#include <array>
#include <cstddef>

#include "model/TextRecord.h"

namespace editusr {

// Field name and attribute name in the users file (empty: not an attribute), in the record's order.
// The group's Name is the text of its Name element, so it carries no attribute name.
#define EDITUSR_GROUP_FIELDS(X)                       \
    X(Name, "")                                       \
    X(Description, "Description")                     \
    X(EnableAutoLogoff, "EnableAutoLogoff")           \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout") \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff")   \
    X(DefAccLevel, "DefAccLevel")                     \
    X(DefLevel, "DefLevel")                           \
    X(ExpiringDaysPassword, "ExpiringDaysPassword")   \
    X(LogonScript, "LogonScript")                     \
    X(LogoffScript, "LogoffScript")                   \
    X(Language, "Language")                           \
    X(SynopticStyleSuorce, "SynopticStyleSuorce")

struct GroupFieldNames {
    enum Field : size_t { EDITUSR_GROUP_FIELDS(EDITUSR_FIELD_ENUM_ENTRY) FieldCount };
};

class CUserGroup : public GroupFieldNames, public CTextRecord<GroupFieldNames::Field, GroupFieldNames::FieldCount> {
public:
    // Every field in the record's order; the users-file reader and writer walk this table.
    static const std::array<FieldInfo, FieldCount>& Fields();
    // The fields stored as attributes of the record's Name element, in the order the users file has them.
    static constexpr size_t AttributeCount = 11;
    static const std::array<Field, AttributeCount>& AttributeOrder();

    EDITUSR_GROUP_FIELDS(EDITUSR_FIELD_ACCESSORS)
};

}  // namespace editusr
