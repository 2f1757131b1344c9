/*
 * Builds the user's lookup tables on first call and shares them afterwards.
 */
#include "model/User.h"

namespace editusr {

const std::array<CUser::FieldInfo, CUser::FieldCount>& CUser::Fields() {
    static const std::array<FieldInfo, FieldCount> fields{{EDITUSR_USER_FIELDS(EDITUSR_FIELD_INFO_ENTRY)}};
    return fields;
}

const std::array<CUser::Field, CUser::AttributeCount>& CUser::AttributeOrder() {
    // Inverts kPlaces: CannotChangePassword, with place 27, lands at order[27].
    static const std::array<Field, AttributeCount> order = OrderOfPlaces<Field, AttributeCount>(kPlaces);
    return order;
}

}  // namespace editusr
