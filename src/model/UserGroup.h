#pragma once
// One user group: 12 text fields with the default security settings of its users.

#include <array>
#include <cstddef>

#include "model/TextRecord.h"

namespace editusr {

// Field name, attribute name in the users file (empty: not an attribute), kind and value of a new group, in
// the record's order.
// The group's Name is the text of its Name element, so it carries no attribute name.
#define EDITUSR_GROUP_FIELDS(X)                                     \
    X(Name, "", Name, "")                                           \
    X(Description, "Description", Text, "")                         \
    X(EnableAutoLogoff, "EnableAutoLogoff", Flag, "true")           \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout", Number, "60") \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff", Number, "0")    \
    X(DefAccLevel, "DefAccLevel", Mask, "0")                        \
    X(DefLevel, "DefLevel", Level, "0")                             \
    X(ExpiringDaysPassword, "ExpiringDaysPassword", Number, "0")    \
    X(LogonScript, "LogonScript", Carried, "")                      \
    X(LogoffScript, "LogoffScript", Carried, "")                    \
    X(Language, "Language", Text, "")                               \
    X(SynopticStyleSuorce, "SynopticStyleSuorce", Carried, "")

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

inline FieldKind KindOf(GroupFieldNames::Field field) {
    return CUserGroup::Fields()[field].kind;
}

}  // namespace editusr
