/*
 * Holds one constant row for each control or block of boxes that edits a record field, and hands
 * the rows out as a read-only view. A row ties a control id to a field of the user and, where
 * there is one, a field of the group, so code that shows or stores a record can loop over the rows
 * with no case for each control. Nothing here changes at run time, and the rows depend on no other
 * state. The rows are grouped by the page named above them.
 */
#include "editor/FieldControls.h"

#include "resources/ResourceIds.h"

namespace editusr {

namespace {

using E = FieldInput;
using C = FieldCheck;
using U = CUser;
using G = CUserGroup;

// Values are matched to FieldControl's members by position, so a member added or moved there must
// be added or moved in each row here. The two field columns pair what one control shows for either
// kind of record, even where the fields are named differently: IDC_LEVEL stands for U::Level and
// for G::DefLevel. Rows with kNoGroupField apply to users alone, as all of the Messaging page
// does. The zeros in the check box rows mean no keypad button, hence no title either.
constexpr FieldControl kFieldControls[] = {
    // General page.
    {IDC_NAME, E::Edit, U::Name, G::Name, C::Name, IDC_KEYPAD_NAME, IDS_NAME, 0, false},
    {IDC_DESCRIPTION, E::Edit, U::Description, G::Description, C::Description, IDC_KEYPAD_DESCRIPTION, IDS_DESCRIPTION,
     0, false},
    {IDC_PASSWORD, E::Edit, U::Password, kNoGroupField, C::Password, IDC_KEYPAD_PASSWORD, IDS_PASSWORD, 0, true},
    {IDC_NUMERIC_PASSWORD, E::Edit, U::NumericPassword, kNoGroupField, C::None, IDC_KEYPAD_NUMERIC_PASSWORD,
     IDS_NUMERIC_PASSWORD, 0, false},
    {IDC_LEVEL, E::Combo, U::Level, G::DefLevel, C::None, IDC_KEYPAD_LEVEL, IDS_USER_LEVEL, 0, false},
    // Advanced Options page.
    {IDC_EXPIRY, E::Edit, U::ExpDaysPassw, G::ExpiringDaysPassword, C::None, IDC_KEYPAD_EXPIRY, IDS_EXPIRING_PASSWORD,
     0, false},
    {IDC_AUTO_LOGOFF, E::Edit, U::AutoLogoffSecsTimeout, G::AutoLogoffSecsTimeout, C::None, IDC_KEYPAD_AUTO_LOGOFF,
     IDS_AUTO_LOGOFF_TIMEOUT, 0, false},
    {IDC_WEB_LOGOFF, E::Edit, U::WebClientAutoLoggoff, G::WebClientAutoLoggoff, C::None, IDC_KEYPAD_WEB_LOGOFF,
     IDS_WEB_CLIENT_AUTO_LOGOFF, 0, false},
    {IDC_LANGUAGE, E::Combo, U::Language, G::Language, C::None, 0, 0, 0, false},
    {IDC_ENABLE_AUTO_LOGOFF, E::CheckBox, U::EnableAutoLogoff, G::EnableAutoLogoff, C::None, 0, 0, 0, false},
    {IDC_CANNOT_CHANGE_PASSWORD, E::CheckBox, U::CannotChangePassword, kNoGroupField, C::None, 0, 0, 0, false},
    {IDC_DISABLED, E::CheckBox, U::AccDisabled, kNoGroupField, C::None, 0, 0, 0, false},
    {IDC_LOCKED, E::CheckBox, U::CannotBeChanged, kNoGroupField, C::None, 0, 0, 0, false},
    {IDC_MUST_CHANGE_PASSWORD, E::CheckBox, U::MustChangePassword, kNoGroupField, C::None, 0, 0, 0, false},
    {IDC_LEVEL_BOX_FIRST, E::LevelBoxes, U::AccessLevel, G::DefAccLevel, C::None, 0, 0, 0, false},
    // Messaging page.
    {IDC_MOBILE_COUNTRY, E::Edit, U::MobileCountryCode, kNoGroupField, C::None, IDC_KEYPAD_MOBILE_COUNTRY, IDS_MOBILE,
     IDS_COUNTRY_CODE, false},
    {IDC_MOBILE_AREA, E::Edit, U::MobileAreaCode, kNoGroupField, C::None, IDC_KEYPAD_MOBILE_AREA, IDS_MOBILE,
     IDS_AREA_CODE, false},
    {IDC_MOBILE_NUMBER, E::Edit, U::MobilePhoneNumber, kNoGroupField, C::None, IDC_KEYPAD_MOBILE_NUMBER, IDS_MOBILE,
     IDS_PHONE_NUMBER, false},
    {IDC_VOICE_COUNTRY, E::Edit, U::VoiceCountryCode, kNoGroupField, C::None, IDC_KEYPAD_VOICE_COUNTRY, IDS_VOICE,
     IDS_COUNTRY_CODE, false},
    {IDC_VOICE_AREA, E::Edit, U::VoiceAreaCode, kNoGroupField, C::None, IDC_KEYPAD_VOICE_AREA, IDS_VOICE, IDS_AREA_CODE,
     false},
    {IDC_VOICE_NUMBER, E::Edit, U::VoicePhoneNumber, kNoGroupField, C::None, IDC_KEYPAD_VOICE_NUMBER, IDS_VOICE,
     IDS_PHONE_NUMBER, false},
    {IDC_FAX_COUNTRY, E::Edit, U::FaxCountryCode, kNoGroupField, C::None, IDC_KEYPAD_FAX_COUNTRY, IDS_FAX,
     IDS_COUNTRY_CODE, false},
    {IDC_FAX_AREA, E::Edit, U::FaxAreaCode, kNoGroupField, C::None, IDC_KEYPAD_FAX_AREA, IDS_FAX, IDS_AREA_CODE, false},
    {IDC_FAX_NUMBER, E::Edit, U::FaxPhoneNumber, kNoGroupField, C::None, IDC_KEYPAD_FAX_NUMBER, IDS_FAX,
     IDS_PHONE_NUMBER, false},
    {IDC_EMAIL, E::Edit, U::Email, kNoGroupField, C::None, IDC_KEYPAD_EMAIL, IDS_EMAIL, 0, false},
    {IDC_MESSENGER, E::Edit, U::MessengerRecipient, kNoGroupField, C::None, IDC_KEYPAD_MESSENGER,
     IDS_MESSENGER_RECIPIENT, 0, false},
};

}  // namespace

// The view points into the constant table, which lives as long as the program, so a caller may
// keep it. Its length comes from the array itself: a new row needs no count changed here.
std::span<const FieldControl> FieldControls() {
    return kFieldControls;
}

}  // namespace editusr
