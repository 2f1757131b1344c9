// Record display and layout: a record into the field values, the defaults of a new record, the page
// layout over the client area, and the window fitted to the screen.

#include <QLabel>
#include <QStyle>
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

void CEditUsrDlg::LayOutPage(int kind) {
    // Controls hidden here pass the focus on without committing or checking anything.
    CQuietFocus quiet(*this);

    // 1-2. Every field control at its canvas place, stretched over the client area.
    const CanvasScale scale = CanvasScale::ForClient(width(), height(), IsSmallScreen());
    for (const CanvasPlacement& placement : FieldCanvas()) {
        MoveControl(placement.id, scale.Map(placement));
        if (QWidget* control = Control(placement.id)) control->update();
    }

    // 3. The level choices for the kind, keeping the selected index; the combo box then shows the level of
    // the shown record again (the kept index may be another level's, or the level no entry of its own).
    FillLevelCombo(kind == KindUser ? LevelForm::User : LevelForm::Group, ComboGetCurSel(IDC_LEVEL));
    if (kind == KindGroup || kind == KindUser) ComboSelectString(IDC_LEVEL, m_levelText);

    // 4. A group shows its defaults.
    bool group = kind == KindGroup;
    SetControlText(IDC_LEVEL_LABEL, LocalizedText(group ? IDS_DEFAULT_LEVEL : IDS_USER_LEVEL));
    SetControlText(IDC_ACCESS_FRAME, LocalizedText(group ? IDS_DEFAULT_ACCESS_LEVEL : IDS_USER_ACCESS_LEVEL));

    // 5. Nothing to show.
    if (kind != KindGroup && kind != KindUser) {
        HideFieldControls();
        return;
    }

    // 6. The controls of the current page, above the tab control; the others hidden. A user's Messaging
    // page leaves the rows it never shows as they are.
    const int page = TabCurrentPage(IDC_TAB);
    const std::span<const int> shown = ShownFieldControls(kind, page);
    const std::span<const int> leftAlone = kind == KindUser && page == 2 ? RowsNeverLaidOut() : std::span<const int>();
    for (int id : AllFieldControls()) {
        if (std::find(shown.begin(), shown.end(), id) != shown.end()) {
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

void CEditUsrDlg::FitToScreen() {
    // A window larger than the screen (less a title bar) is shrunk to it: the template's controls keep
    // their places in proportion, and the field controls follow, since the page layout stretches the
    // canvas over whatever client area there is. The text then gets a compact look that stays readable
    // in the smaller controls.
    const ScreenSize screen = CSystem::Current().GetScreenSize();
    const int roomX = std::max(1, screen.width);
    const int roomY = std::max(1, screen.height - style()->pixelMetric(QStyle::PM_TitleBarHeight));
    if (width() <= roomX && height() <= roomY) return;

    const double kx = std::min(1.0, static_cast<double>(roomX) / width());
    const double ky = std::min(1.0, static_cast<double>(roomY) / height());
    auto scale = [](int value, double factor) { return static_cast<int>(std::lround(value * factor)); };
    for (const ControlTemplate& control : Template()->controls) {
        if (control.Has(ControlStyle::PlacedByLayout)) continue;
        const QRect rect = ControlPlacement(control.id);
        MoveControl(control.id,
                    QRect(scale(rect.x(), kx), scale(rect.y(), ky), scale(rect.width(), kx), scale(rect.height(), ky)));
    }
    setFixedSize(std::min(width(), roomX), std::min(height(), roomY));
    UseCompactLook();
}

void CEditUsrDlg::UseCompactLook() {
    // A sans-serif face, whose small sizes read better than a serif one, sized to the client height; the
    // frames, paddings and check marks shrunk so that the text fits controls of 10 to 12 pixels.
    QFont compact;
    compact.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    compact.setStyleHint(QFont::SansSerif);
    compact.setPixelSize(std::clamp(height() / 27, 7, 10));
    compact.setHintingPreference(QFont::PreferFullHinting);
    setFont(compact);
    setStyleSheet(
        QStringLiteral("QLineEdit { padding: 0px; border: 1px solid palette(mid); }"
                       "QComboBox { height: 9px; padding: 0px 2px; }"
                       "QPushButton { padding: 0px; }"
                       "QCheckBox { spacing: 2px; }"
                       "QCheckBox::indicator { width: 7px; height: 7px; }"
                       "QTabBar::tab { height: 10px; }"
                       "QGroupBox { border: 1px solid palette(mid); margin-top: 4px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; top: -1px; }"));
    // A label lower than a line of text shows the middle of the line: the letters without the room above
    // and below them.
    for (const CanvasPlacement& placement : FieldCanvas()) {
        if (auto* label = ControlAs<QLabel>(placement.id))
            label->setAlignment((label->alignment() & ~Qt::AlignTop) | Qt::AlignVCenter);
    }
}

}  // namespace editusr
