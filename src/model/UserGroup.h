#pragma once
// One user group: 12 text fields with the default security settings of its users.

#include <array>
#include <cstddef>

#include "model/TextRecord.h"

namespace editusr {

// Field name, attribute name in the users file (empty: not an attribute), kind, value of a new group
// and place among the attributes of the users file (-1: none), in the record's order.
// The group's Name is the text of its Name element, so it carries no attribute name.
#define EDITUSR_GROUP_FIELDS(X)                                        \
    X(Name, "", Name, "", -1)                                          \
    X(Description, "Description", Text, "", 0)                         \
    X(EnableAutoLogoff, "EnableAutoLogoff", Flag, "true", 5)           \
    X(AutoLogoffSecsTimeout, "AutoLogoffSecsTimeout", Number, "60", 6) \
    X(WebClientAutoLoggoff, "WebClientAutoLoggoff", Number, "0", 10)   \
    X(DefAccLevel, "DefAccLevel", Mask, "0", 1)                        \
    X(DefLevel, "DefLevel", Level, "0", 2)                             \
    X(ExpiringDaysPassword, "ExpiringDaysPassword", Number, "0", 7)    \
    X(LogonScript, "LogonScript", Carried, "", 3)                      \
    X(LogoffScript, "LogoffScript", Carried, "", 4)                    \
    X(Language, "Language", Text, "", 8)                               \
    X(SynopticStyleSuorce, "SynopticStyleSuorce", Carried, "", 9)

struct GroupFieldNames {
    enum Field : size_t { EDITUSR_GROUP_FIELDS(EDITUSR_FIELD_ENUM_ENTRY) FieldCount };
    static constexpr std::array<int, FieldCount> kPlaces{EDITUSR_GROUP_FIELDS(EDITUSR_FIELD_PLACE_ENTRY)};
};

class CUserGroup : public GroupFieldNames, public CTextRecord<GroupFieldNames::Field, GroupFieldNames::FieldCount> {
public:
    // Every field in the record's order; the users-file reader and writer walk this table.
    static const std::array<FieldInfo, FieldCount>& Fields();
    // The fields stored as attributes of the record's Name element, in the order the users file has them.
    static constexpr size_t AttributeCount = PlacedCount<FieldCount>(kPlaces);
    static const std::array<Field, AttributeCount>& AttributeOrder();

    EDITUSR_GROUP_FIELDS(EDITUSR_FIELD_ACCESSORS)
};

inline FieldKind KindOf(GroupFieldNames::Field field) {
    return CUserGroup::Fields()[field].kind;
}

}  // namespace editusr
