/*
 * Builds the group's two tables once, on first call.
 */
#include "model/UserGroup.h"

namespace editusr {

const std::array<CUserGroup::FieldInfo, CUserGroup::FieldCount>& CUserGroup::Fields() {
    static const std::array<FieldInfo, FieldCount> fields{{EDITUSR_GROUP_FIELDS(EDITUSR_FIELD_INFO_ENTRY)}};
    return fields;
}

const std::array<CUserGroup::Field, CUserGroup::AttributeCount>& CUserGroup::AttributeOrder() {
    // Places must run 0 to 10 without repeats: at() throws beyond that, and a repeat leaves Name
    // in the gap.
    static const std::array<Field, AttributeCount> order = OrderOfPlaces<Field, AttributeCount>(kPlaces);
    return order;
}

}  // namespace editusr
