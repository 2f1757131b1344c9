// Record display and layout: a record into the field values, the defaults of a new record, the page
// layout over the client area, and the line of text the fields hold on a small screen.

#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "editor/EditUsrDlg.h"
#include "platform/System.h"
#include "resources/ResourceIds.h"

namespace editusr {

namespace {

bool IsTrue(std::u16string_view flag) {
    return flag == u"true";  // exactly: "True" is not set
}

}  // namespace

void CEditUsrDlg::LayOutPage(Shown shown) {
    // Controls hidden here pass the focus on without committing or checking anything.
    CQuietFocus quiet(*this);

    // Every field control at its canvas place, stretched over the client area.
    const CanvasScale scale = CanvasScale::ForClient(width(), height(), IsSmallScreen());
    for (const CanvasPlacement& placement : FieldCanvas()) {
        MoveControl(placement.id, scale.Map(placement));
        if (QWidget* control = Control(placement.id)) control->update();
    }

    // The level choices for the shown record's kind, keeping the selected index; the combo box then shows
    // the level of the shown record again (the kept index may be another level's, or the level no entry of
    // its own).
    FillLevelCombo(shown == Shown::User ? LevelForm::User : LevelForm::Group, ComboGetCurSel(IDC_LEVEL));
    if (shown == Shown::Group || shown == Shown::User) ComboSelectString(IDC_LEVEL, m_levelText);

    // A group shows its defaults.
    bool group = shown == Shown::Group;
    SetControlText(IDC_LEVEL_LABEL, LocalizedText(group ? IDS_DEFAULT_LEVEL : IDS_USER_LEVEL));
    SetControlText(IDC_ACCESS_FRAME, LocalizedText(group ? IDS_DEFAULT_ACCESS_LEVEL : IDS_USER_ACCESS_LEVEL));

    // Nothing to show.
    if (shown != Shown::Group && shown != Shown::User) {
        HideFieldControls();
        return;
    }

    // The controls of the current page, above the tab control; the others hidden. A user's Messaging
    // page leaves the rows it never shows as they are.
    const int page = TabCurrentPage(IDC_TAB);
    const std::span<const int> controls = ShownFieldControls(shown, page);
    const std::span<const int> leftAlone =
        shown == Shown::User && page == 2 ? RowsNeverLaidOut() : std::span<const int>();
    for (int id : AllFieldControls()) {
        if (std::find(controls.begin(), controls.end(), id) != controls.end()) {
            ShowControl(id, true);
            RaiseControl(id);
        } else if (std::find(leftAlone.begin(), leftAlone.end(), id) == leftAlone.end()) {
            ShowControl(id, false);
        }
    }
}

void CEditUsrDlg::ShowRecord(const CUser& user) {
    m_password = user.Get(CUser::Password);
    m_numericPassword = user.Get(CUser::NumericPassword);
    m_description = user.Get(CUser::Description);
    m_expiry = user.Get(CUser::ExpDaysPassw);
    m_levelText = LevelText(user.Get(CUser::Level), LevelForm::User);
    m_accessMask = user.Get(CUser::AccessLevel);
    m_mobileCountry = user.Get(CUser::MobileCountryCode);
    m_mobileArea = user.Get(CUser::MobileAreaCode);
    m_mobileNumber = user.Get(CUser::MobilePhoneNumber);
    m_voiceCountry = user.Get(CUser::VoiceCountryCode);
    m_voiceArea = user.Get(CUser::VoiceAreaCode);
    m_voiceNumber = user.Get(CUser::VoicePhoneNumber);
    m_faxCountry = user.Get(CUser::FaxCountryCode);
    m_faxArea = user.Get(CUser::FaxAreaCode);
    m_faxNumber = user.Get(CUser::FaxPhoneNumber);
    m_messenger = user.Get(CUser::MessengerRecipient);
    m_email = user.Get(CUser::Email);
    m_autoLogoff = user.Get(CUser::AutoLogoffSecsTimeout);
    m_webLogoff = user.Get(CUser::WebClientAutoLoggoff);
    m_timePassword = user.Get(CUser::TimePassword);
    m_language = user.Get(CUser::Language);

    CheckControl(IDC_DISABLED, IsTrue(user.Get(CUser::AccDisabled)));
    CheckControl(IDC_LOCKED, IsTrue(user.Get(CUser::CannotBeChanged)));
    CheckControl(IDC_ENABLE_AUTO_LOGOFF, IsTrue(user.Get(CUser::EnableAutoLogoff)));
    CheckControl(IDC_MUST_CHANGE_PASSWORD, IsTrue(user.Get(CUser::MustChangePassword)));
    CheckControl(IDC_CANNOT_CHANGE_PASSWORD, IsTrue(user.Get(CUser::CannotChangePassword)));

    m_nameAtSelection = m_name;
    m_passwordAtSelection = m_password;
}

void CEditUsrDlg::ShowRecord(const CUserGroup& group) {
    // The user-only values and boxes keep what they held; a group does not show them.
    m_description = group.Get(CUserGroup::Description);
    m_expiry = group.Get(CUserGroup::ExpiringDaysPassword);
    m_levelText = LevelText(group.Get(CUserGroup::DefLevel), LevelForm::User);
    m_accessMask = group.Get(CUserGroup::DefAccLevel);
    CheckControl(IDC_ENABLE_AUTO_LOGOFF, IsTrue(group.Get(CUserGroup::EnableAutoLogoff)));
    m_autoLogoff = group.Get(CUserGroup::AutoLogoffSecsTimeout);
    m_webLogoff = group.Get(CUserGroup::WebClientAutoLoggoff);
    m_language = group.Get(CUserGroup::Language);

    m_nameAtSelection = m_name;
    m_passwordAtSelection = m_password;
}

void CEditUsrDlg::ClearFields(bool forGroup) {
    m_name.clear();
    m_password.clear();
    m_numericPassword.clear();
    m_description.clear();
    m_expiry.clear();
    m_levelText = LevelText(kLevelMinusOne, forGroup ? LevelForm::Group : LevelForm::User);
    m_accessMask = kAllLevelsMask;
    MaskToLevelBoxes();
    for (std::u16string* value : {&m_mobileCountry, &m_mobileArea, &m_mobileNumber, &m_voiceCountry, &m_voiceArea,
                                  &m_voiceNumber, &m_faxCountry, &m_faxArea, &m_faxNumber, &m_messenger, &m_email}) {
        value->clear();
    }
    CheckControl(IDC_DISABLED, false);
    CheckControl(IDC_LOCKED, false);
    CheckControl(IDC_MUST_CHANGE_PASSWORD, false);
    CheckControl(IDC_ENABLE_AUTO_LOGOFF, true);
    CheckControl(IDC_CANNOT_CHANGE_PASSWORD, true);
    m_autoLogoff = u"60";
    m_webLogoff = u"0";
    m_timePassword.clear();
    m_language.clear();
}

int CEditUsrDlg::CompactLineHeight() const {
    // The field edits hold a line of text inside their frame, in the height the page layout gives them; the
    // labels above them grow to that line.
    const CanvasScale scale = CanvasScale::ForClient(width(), height(), IsSmallScreen());
    int lowest = CDialog::CompactLineHeight();
    for (const CanvasPlacement& placement : FieldCanvas()) {
        if (ControlAs<QLineEdit>(placement.id) != nullptr) lowest = std::min(lowest, scale.Map(placement).height() - 2);
    }
    return lowest;
}

}  // namespace editusr
